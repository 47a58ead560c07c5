// PageCopies: an atlas page kept as several textures, one for each frame that can be in flight and
// one for the frame being built, so that no upload writes into a texture that a queued frame still
// samples (the driver would wait for that frame to be drawn). Frame F draws from copy F mod kCopies;
// an upload goes into that copy and is replayed into each other copy when its turn comes, so every
// copy shows every place as it was last written. No GL: the caller's write callback uploads.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

namespace tp {

struct PageUpload {
    int x = 0, y = 0, w = 0, h = 0;  // pixels in the page
    std::vector<uint8_t> pixels;     // w x h, one byte a pixel
};

template <std::size_t Copies>
class PageCopies {
public:
    static constexpr std::size_t kCopies = Copies;

    // The copy that `frame` draws from, brought up to date first: write(copy, upload) for each
    // upload it has not taken, oldest first.
    template <class Write>
    std::size_t use(long frame, Write&& write) {
        const std::size_t copy = static_cast<std::size_t>(frame) % kCopies;
        for (; taken_[copy] < first_ + log_.size(); ++taken_[copy]) write(copy, log_[taken_[copy] - first_]);
        trim();
        return copy;
    }
    // Writes into the copy of `frame` (up to date first) and keeps the upload for the others.
    template <class Write>
    std::size_t add(long frame, PageUpload upload, Write&& write) {
        const std::size_t copy = use(frame, write);
        write(copy, upload);
        log_.push_back(std::move(upload));
        ++taken_[copy];
        return copy;
    }
    // Nothing placed so far is in use any more: what the copies hold there need not agree.
    void reset() {
        first_ += log_.size();
        log_.clear();
        for (auto& t : taken_) t = first_;
    }
    std::size_t pending() const { return log_.size(); }

private:
    // Uploads every copy has taken are dropped.
    void trim() {
        std::size_t oldest = taken_[0];
        for (std::size_t t : taken_) oldest = t < oldest ? t : oldest;
        while (first_ < oldest) {
            log_.pop_front();
            ++first_;
        }
    }
    std::deque<PageUpload> log_;
    std::size_t first_ = 0;  // the number of the upload at the log's front
    std::array<std::size_t, kCopies> taken_{};
};

}  // namespace tp
