// The MIME reader on any message: it must never crash, hang or keep more
// than its bounds allow, and what it says must hang together: data lines
// only while an attachment is open, a close only for an open one, an
// attachment only with a name and an encoding.  Every data line goes
// through the decoder of its encoding, and every header field through the
// parameter and encoded-word parsers.
#include <cstddef>
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "decode/base64/base64.hpp"
#include "decode/mime/qp.hpp"
#include "decode/mime/reader.hpp"
#include "decode/xx/xx.hpp"
#include "harness.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace zorv;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    mime::Reader reader;
    bool open = false;
    mime::Transfer transfer = mime::Transfer::plain;
    base64::Decoder b64;
    mime::QpDecoder qp;
    std::vector<unsigned char> out;
    for (std::size_t at = 0; at <= text.size();) {
        const std::size_t nl = std::min(text.find('\n', at), text.size());
        const std::string_view line = text.substr(at, nl - at);
        at = nl + 1;
        const mime::Step s = reader.line(line);
        switch (s.kind) {
        case mime::Kind::opens: {
            if (open) fuzz::fail("an attachment opened while one was open");
            const mime::Attachment& a = reader.attachment();
            if (a.name.utf8.empty() || a.transfer == mime::Transfer::plain)
                fuzz::fail("an attachment without a name or an encoding");
            open = true;
            transfer = a.transfer;
            b64 = base64::Decoder();
            qp = mime::QpDecoder();
            break;
        }
        case mime::Kind::data:
            if (!open) fuzz::fail("a data line with no attachment open");
            out.resize(std::max(base64::outroom(line.size()), line.size() + 1));
            if (transfer == mime::Transfer::base64) {
                b64.feed(line.data(), line.size(), out.data());
            } else if (transfer == mime::Transfer::quotedprintable) {
                if (qp.line(line.data(), line.size(), out.data()) > line.size() + 1)
                    fuzz::fail("quoted-printable line longer than it came");
            } else {
                xx::decodeline(lines::uu(), line.data(), static_cast<int>(line.size()), out.data());
                xx::lineencoding(line.data(), static_cast<int>(line.size()));
            }
            break;
        case mime::Kind::closes:
            if (!open) fuzz::fail("a close with no attachment open");
            open = false;
            break;
        case mime::Kind::text:
            break;
        }
    }
    const auto how = reader.finish();
    if (how.has_value() != open) fuzz::fail("the end of the message disagrees about the open attachment");
    for (const mime::Field& f : reader.top().fields()) {
        if (f.value.size() > mime::kFieldLimit) fuzz::fail("a field past its bound");
        const mime::Structured st = mime::parsestructured(f.value);
        for (const mime::Param& p : st.params)
            if (p.value.utf8.size() > 4 * mime::kFieldLimit) fuzz::fail("a parameter grew past its field");
        mime::partialof(st);
        mime::decodewords(f.value);
        mime::contentmd5(f.value);
    }
    if (reader.top().fields().size() > mime::kFieldsLimit) fuzz::fail("more fields than the bound");
    return 0;
}
