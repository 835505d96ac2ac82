// Output files that gather their bytes into large blocks, for every host.
#include <algorithm>
#include <vector>

#include "host/files.hpp"

namespace zorv::host {

namespace {

class GatheredOutFile final : public OutFile {
public:
    GatheredOutFile(std::unique_ptr<OutFile> file, std::size_t block) : file_(std::move(file)), block_(block) {}

    bool write(const void* data, std::size_t n) override {
        if (file_->failed()) return false;
        const char* p = static_cast<const char*>(data);
        if (held_.size() + n < block_) {
            hold(p, n);
            return true;
        }
        // The held bytes are topped up to a block and handed on, then the
        // caller's whole blocks straight from its bytes; the rest waits.
        if (!held_.empty()) {
            const std::size_t take = block_ - held_.size();
            hold(p, take);
            p += take;
            n -= take;
            const bool ok = file_->write(held_.data(), held_.size());
            held_.clear();
            if (!ok) return false;
        }
        const std::size_t whole = n - n % block_;
        if (whole > 0 && !file_->write(p, whole)) return false;
        hold(p + whole, n - whole);
        return true;
    }

    bool close() override {
        bool ok = true;
        if (!held_.empty() && !file_->failed()) ok = file_->write(held_.data(), held_.size());
        held_ = {};
        return file_->close() && ok;
    }

    bool failed() const override { return file_->failed(); }

private:
    // The buffer grows with what it holds (a small output never takes a
    // whole block of memory), up to one block.
    void hold(const char* p, std::size_t n) {
        if (n == 0) return;
        if (held_.capacity() < held_.size() + n) held_.reserve(std::min(block_, std::max(held_.size() + n, 2 * held_.capacity())));
        held_.insert(held_.end(), p, p + n);
    }

    std::unique_ptr<OutFile> file_;
    std::size_t block_;
    std::vector<char> held_;
};

}  // namespace

std::unique_ptr<OutFile> gathered(std::unique_ptr<OutFile> file, std::size_t block) {
    if (!file) return nullptr;
    return std::make_unique<GatheredOutFile>(std::move(file), block);
}

}  // namespace zorv::host
