// The recording directory of the unit tests and the fuzz targets: a real
// directory (the host's, opened on a path) that does all the work, and
// tells each thing the run does to it, in order, to note() first:
//   "open NAME"  (for reading)      "create NAME"   "write NAME"  "close NAME"
//   "delete NAME" (remove_regular)  "remove NAME"   "rename FROM TO"   "sync"
// By default note() writes the event down in `events`.  A subclass that
// checks what the run does (the fuzz harness's watching directory) may
// override note(), and the calls themselves to look at their results.
//
//   test::RecordingDir dir(scratch.path.string());
//   ... run ...;  dir.events
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/files.hpp"

namespace zorv::test {

class RecordingDir : public host::Dir {
public:
    explicit RecordingDir(const std::string& path) : real_(host::open_directory(path)) {}

    bool exists(std::string_view name) override { return real_->exists(name); }
    bool cancreate(std::string_view name) override { return real_->cancreate(name); }
    std::optional<host::FileStamp> stamp(std::string_view name) override { return real_->stamp(name); }
    std::unique_ptr<host::InFile> open_text(std::string_view name) override {
        note("open " + std::string(name));
        return real_->open_text(name);
    }
    std::unique_ptr<host::ReadAt> open_binary(std::string_view name) override { return real_->open_binary(name); }
    std::unique_ptr<host::OutFile> create(std::string_view name, host::FileKind kind) override {
        note("create " + std::string(name));
        auto f = real_->create(name, kind);
        if (!f) return f;
        return std::make_unique<File>(std::move(f), std::string(name), *this);
    }
    host::Removal remove_regular(std::string_view name) override {
        note("delete " + std::string(name));
        return real_->remove_regular(name);
    }
    host::Removal remove(std::string_view name) override {
        note("remove " + std::string(name));
        return real_->remove(name);
    }
    bool rename_over(std::string_view from, std::string_view to) override {
        note("rename " + std::string(from) + " " + std::string(to));
        return real_->rename_over(from, to);
    }
    bool lock() override { return real_->lock(); }
    bool sync() override {
        note("sync");
        return real_->sync();
    }
    std::vector<host::DirEntry> list() override { return real_->list(); }

    // Whether the real directory could be opened.
    bool opened() const { return real_ != nullptr; }

    std::vector<std::string> events;

protected:
    virtual void note(std::string event) { events.push_back(std::move(event)); }

private:
    class File final : public host::OutFile {
    public:
        File(std::unique_ptr<host::OutFile> f, std::string name, RecordingDir& dir)
            : f_(std::move(f)), name_(std::move(name)), dir_(dir) {}
        bool write(const void* data, std::size_t n) override {
            dir_.note("write " + name_);
            return f_->write(data, n);
        }
        bool writeat(std::uint64_t offset, const void* data, std::size_t n) override {
            dir_.note("write " + name_);
            return f_->writeat(offset, data, n);
        }
        bool resize(std::uint64_t size) override {
            dir_.note("write " + name_);
            return f_->resize(size);
        }
        bool close() override {
            dir_.note("close " + name_);
            return f_->close();
        }
        bool failed() const override { return f_->failed(); }
        bool park() override { return f_->park(); }

    private:
        std::unique_ptr<host::OutFile> f_;
        std::string name_;
        RecordingDir& dir_;
    };
    std::unique_ptr<host::Dir> real_;
};

}  // namespace zorv::test
