// The report's strings: the UTF-8 check at the edges of the encoding
// (overlong forms, surrogates, past U+10FFFF, cut-off sequences), the
// escapes, and the base64 of the exact bytes against RFC 4648's vectors.
#include <gtest/gtest.h>

#include <string>

#include "ask/json.hpp"

namespace zorv {
namespace {

struct Case {
    std::string in;
    std::string json;  // the JSON string written
    bool exact;        // valid UTF-8: no _bytes field
};

TEST(JsonString, Utf8AndEscapes) {
    const Case cases[] = {
        {"plain.bin", "\"plain.bin\"", true},
        {"a\"b\\c", "\"a\\\"b\\\\c\"", true},
        {std::string("\0\x01\x1f\x7f", 4), "\"\\u0000\\u0001\\u001f\\u007f\"", true},
        {"l1\nl2\rl3\t", "\"l1\\nl2\\rl3\\t\"", true},
        {"\xc3\xa9t\xc3\xa9", "\"\xc3\xa9t\xc3\xa9\"", true},                  // é: kept as it is
        {"\xf0\x9f\x98\x80", "\"\xf0\x9f\x98\x80\"", true},                      // U+1F600
        {"\xc2\x85\xc2\x9b", "\"\\u0085\\u009b\"", true},                        // C1 controls
        {"\xe2\x80\xa8\xe2\x80\xa9", "\"\\u2028\\u2029\"", true},                // line separators
        {"\xe9", "\"\xef\xbf\xbd\"", false},                                     // Latin-1 é
        {"\xc0\xaf", "\"\xef\xbf\xbd\xef\xbf\xbd\"", false},                     // overlong "/"
        {"\xe0\x80\xaf", "\"\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\"", false},     // overlong, 3 bytes
        {"\xed\xa0\x80", "\"\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\"", false},     // a surrogate
        {"\xf4\x90\x80\x80", "\"\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\"", false},  // past U+10FFFF
        {"ab\xe2\x82", "\"ab\xef\xbf\xbd\xef\xbf\xbd\"", false},                 // cut off at the end
        {"\xe2\x82x", "\"\xef\xbf\xbd\xef\xbf\xbdx\"", false},                   // cut off by ASCII
    };
    for (const Case& c : cases) {
        bool exact = true;
        EXPECT_EQ(jsonstring(c.in, exact), c.json) << c.in;
        EXPECT_EQ(exact, c.exact) << c.in;
    }
}

TEST(JsonString, Base64Rfc4648) {
    const std::pair<const char*, const char*> vectors[] = {
        {"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
    };
    for (auto [in, out] : vectors) EXPECT_EQ(base64of(in), out);
    EXPECT_EQ(base64of(std::string("\xff\xfe\x00", 3)), "//4A");
}

TEST(JsonObject, BytesFieldBesideAString) {
    JsonObject o;
    o.str("name", "ok").str("file", "a\xe9").strings("list", {"x", "\xff"});
    EXPECT_EQ(o.done(), "{\"name\":\"ok\",\"file\":\"a\xef\xbf\xbd\",\"file_bytes\":\"Yek=\","
                        "\"list\":[\"x\",{\"text\":\"\xef\xbf\xbd\",\"text_bytes\":\"/w==\"}]}");
    EXPECT_EQ(record("run_start").done().rfind(kReportMark, 0), 0u);
}

}  // namespace
}  // namespace zorv
