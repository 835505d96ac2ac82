#include "decode/encodings.hpp"

#include "decode/base64/armorloop.hpp"
#include "decode/binhex/loop.hpp"
#include "decode/mime/mimeloop.hpp"
#include "decode/uu/state.hpp"
#include "decode/uu/uu.hpp"
#include "decode/yenc/decoder.hpp"

namespace zorv {

namespace {

// The decoders, in the order they are asked to claim a line.
constexpr const Encoding* kEncodings[] = {
    &kUuEncoding,
    &kYencEncoding,
    &kArmorEncoding,
    &kMimeEncoding,
    &kBinhexEncoding,
};

}  // namespace

std::span<const Encoding* const> encodings() { return kEncodings; }

EncodingStates makestates() {
    EncodingStates states;
    for (const Encoding* e : kEncodings)
        if (e->makestate) states.add(*e, e->makestate());
    return states;
}

void reportencodings(Decoding& d) {
    for (auto& [e, s] : d.states) s->report(d);
}

void finishall(Decoding& d, OutputEnd how) {
    if (d.out.isopen()) finishoutput(d, how);
    for (auto& [e, s] : d.states) s->end(d, how);
}

bool endlineseen(Decoding& d) {
    for (auto& [e, s] : d.states)
        if (s->endlineseen()) return true;
    return false;
}

bool anybegun(Decoding& d) {
    if (d.out.anybegun()) return true;
    for (auto& [e, s] : d.states)
        if (s->begun()) return true;
    return false;
}

LeftOpen leftopen(const Decoding& d) {
    LeftOpen left;
    if (d.out.isopen()) {
        if (d.out.owner() == &kUuEncoding && !uulines(d).uuend && !uulines(d).falseend) left.kind = LeftOpen::Kind::lines;
        return left;
    }
    for (auto& [e, st] : d.states)
        if (const auto cut = st->cutpart()) {
            left.kind = LeftOpen::Kind::yenc;
            left.part = cut->part;
            left.size = cut->size;
            break;
        }
    return left;
}

}  // namespace zorv
