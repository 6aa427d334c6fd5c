#pragma once

namespace velk {

// Another program often has a file open for a moment: a virus scanner, the
// search indexer, a backup agent, a file manager reading the icon, a
// download being finished. A step that such a hold refuses tries again after
// a pause; the pauses grow, and all of them together, over one install, stay
// within a few seconds, after which the step fails by its route as it would
// have at once. A file system keeps one of these for each held folder.
class HeldFileWait {
public:
    static constexpr unsigned kTotalMilliseconds = 5000;
    static constexpr unsigned kFirstPause = 10;
    static constexpr unsigned kLongestPause = 500;

    // The pause before the next try, in milliseconds; 0 once the time is
    // spent, and then for good.
    unsigned nextPause() {
        const unsigned left = kTotalMilliseconds - spent_;
        const unsigned pause = next_ < left ? next_ : left;
        spent_ += pause;
        next_ = next_ * 2 < kLongestPause ? next_ * 2 : kLongestPause;
        return pause;
    }

    unsigned spent() const { return spent_; }

private:
    unsigned spent_ = 0;
    unsigned next_ = kFirstPause;
};

}  // namespace velk
