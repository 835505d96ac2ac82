// The group decoder on the vector unit.
#include "decode/decode.hpp"

namespace zorv {

Decoded uudecode_simd(const char* in, int char_length, unsigned char* out) { return uudecode(in, char_length, out); }
bool uudecodefull_simd(const char* in, unsigned char* out) { return uudecodefull(in, out); }
const char* simdtarget() { return "scalar"; }

}  // namespace zorv
