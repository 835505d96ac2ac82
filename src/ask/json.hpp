// The report for scripts ("--json=FILE"): newline-delimited JSON, one
// object a line, written beside the console and the log as the run goes.
// Each record is built whole and handed to the file in one write, so a run
// cut short leaves complete lines only.  Strings are escaped so that no
// byte of an article can end a line or a string early: every control
// character is written as \u00XX; bytes that are not valid UTF-8 are
// replaced by U+FFFD in the string and carried unchanged, base64 coded, in
// a field of the same name with "_bytes" after it
// (doc/zorv-report.schema.json tells the fields).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/files.hpp"

namespace zorv {

// The version of the records' layout: a script checks it before it reads.
inline constexpr int kReportSchema = 1;

// What every report file begins with: the first line of an earlier report
// starts so, and such a file may be written over.
inline constexpr std::string_view kReportMark = "{\"schema_version\":1,\"type\":\"run_start\"";

// One JSON object, its fields added in order.
class JsonObject {
public:
    JsonObject() : text_("{") {}
    // A string field; bytes that are not UTF-8 also go, as they are, into
    // a "KEY_bytes" field in base64.
    JsonObject& str(std::string_view key, std::string_view value);
    JsonObject& num(std::string_view key, std::int64_t value);
    JsonObject& unum(std::string_view key, std::uint64_t value);
    JsonObject& boolean(std::string_view key, bool value);
    JsonObject& null(std::string_view key);
    // A field whose value is JSON text made elsewhere (an object or array).
    JsonObject& raw(std::string_view key, std::string_view json);
    // A list of strings, each as str() gives it (a string that is not
    // UTF-8 stands as an object {"text":..., "text_bytes":...}).
    JsonObject& strings(std::string_view key, const std::vector<std::string>& values);
    // The object's text, closed.
    std::string done() const { return text_ + "}"; }

private:
    void key(std::string_view k);
    std::string text_;
};

// A JSON array of objects, each given as its text.
std::string jsonarray(const std::vector<std::string>& items);

// A JSON string of `s`: valid UTF-8 as it is, other bytes as U+FFFD,
// every control character escaped.  Sets `exact` false when bytes were
// replaced.
std::string jsonstring(std::string_view s, bool& exact);

// Base64 of the bytes, with padding.
std::string base64of(std::string_view bytes);

// Where the records go: the report file, while it can be written.
struct ReportSink {
    std::unique_ptr<host::OutFile> file;
    std::string name;            // as given ("-": standard output)
    bool failed = false;         // a write failed: the report stops there
    std::uint64_t written = 0;   // the bytes of the complete lines written

    bool on() const { return file && !failed; }
    // Writes one record (its line end added) in one piece; false when the
    // write failed, and then the file is cut back to its complete lines.
    bool put(const JsonObject& record);
    // The same for a record's line as put() writes it, its line end
    // included.
    bool putline(std::string_view line);
};

// A record of the given type, its two leading fields set.
JsonObject record(std::string_view type);

}  // namespace zorv
