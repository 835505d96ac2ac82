// A directory shared by threads (files.hpp, serialdir): one call at a time.
#include <mutex>

#include "host/files.hpp"

namespace zorv::host {

namespace {

class SerialDir final : public Dir {
public:
    explicit SerialDir(std::unique_ptr<Dir> dir) : dir_(std::move(dir)) {}

    std::unique_ptr<InFile> open_text(std::string_view name) override {
        std::lock_guard g(m_);
        return dir_->open_text(name);
    }
    std::unique_ptr<InFile> open_text_at(std::string_view name, std::uint64_t offset, std::uint64_t length) override {
        std::lock_guard g(m_);
        return dir_->open_text_at(name, offset, length);
    }
    std::unique_ptr<ReadAt> open_binary(std::string_view name) override {
        std::lock_guard g(m_);
        return dir_->open_binary(name);
    }
    void readahead(std::vector<std::string> names) override {
        std::lock_guard g(m_);
        dir_->readahead(std::move(names));
    }
    bool exists(std::string_view name) override {
        std::lock_guard g(m_);
        return dir_->exists(name);
    }
    bool cancreate(std::string_view name) override {
        std::lock_guard g(m_);
        return dir_->cancreate(name);
    }
    std::optional<FileStamp> stamp(std::string_view name) override {
        std::lock_guard g(m_);
        return dir_->stamp(name);
    }
    std::unique_ptr<OutFile> create(std::string_view name, FileKind kind) override {
        std::lock_guard g(m_);
        return dir_->create(name, kind);
    }
    Removal remove_regular(std::string_view name) override {
        std::lock_guard g(m_);
        return dir_->remove_regular(name);
    }
    Removal remove(std::string_view name) override {
        std::lock_guard g(m_);
        return dir_->remove(name);
    }
    bool rename_over(std::string_view from, std::string_view to) override {
        std::lock_guard g(m_);
        return dir_->rename_over(from, to);
    }
    bool lock() override {
        std::lock_guard g(m_);
        return dir_->lock();
    }
    bool sync() override {
        std::lock_guard g(m_);
        return dir_->sync();
    }
    std::vector<DirEntry> list() override {
        std::lock_guard g(m_);
        return dir_->list();
    }
    ReportFile open_report(std::string_view path, std::string_view mark) override {
        std::lock_guard g(m_);
        return dir_->open_report(path, mark);
    }
    std::unique_ptr<Dir> subdir(std::string_view name) override {
        std::lock_guard g(m_);
        return dir_->subdir(name);
    }

private:
    std::mutex m_;
    std::unique_ptr<Dir> dir_;
};

}  // namespace

std::unique_ptr<Dir> serialdir(std::unique_ptr<Dir> dir) { return std::make_unique<SerialDir>(std::move(dir)); }

}  // namespace zorv::host
