// How an operation talks to the user while it runs: the steps it takes, a
// count of its progress, the questions it asks, and whether the user wants it
// stopped. Each front end has its own: the console's lines and Y/N prompt, the
// shell's status window and boxes, a library caller's silence.
#pragma once

#include <string>
#include <string_view>

#include "core/result.h"
#include "platform/console.h"

namespace navora {

class Interaction {
   public:
    virtual ~Interaction() = default;

    // A step of the work ("Adding Slide: DOOR"); empty when the work is over.
    virtual void status(std::string_view text) = 0;
    void status(std::string_view text, std::string_view value) { status(std::string(text).append(value)); }

    // A count of the work done, after a label, rewritten as it grows; the
    // value last shown when it finishes is the final count.
    virtual void progress_start(std::string_view label) { (void)label; }
    virtual void progress_show(long value) { (void)value; }
    virtual void progress_finish() {}

    // Whether the existing file `path` may be overwritten.
    virtual bool confirm_overwrite(const std::string& path) = 0;

    // A failure, shown the front end's way (an error line, an error box).
    virtual void report(const Failure& failure) = 0;

    // Something the user should know that did not stop the work ("3 IMAGE
    // not drawn"); front ends that have no place for it pass it over.
    virtual void warning(std::string_view text) { (void)text; }

    // True when the user has asked to stop the work under way.
    virtual bool break_requested() { return false; }
};

// The console's: status lines on standard output, counters rewritten in place
// on a terminal, the Y/N question on the console keyboard, error lines on
// standard error (with the screens put back first).
class ConsoleInteraction : public Interaction {
   public:
    void status(std::string_view text) override;
    using Interaction::status;
    void progress_start(std::string_view label) override;
    void progress_show(long value) override;
    void progress_finish() override;
    bool confirm_overwrite(const std::string& path) override;
    void report(const Failure& failure) override;

   private:
    ConsoleCounter counter_;
};

// Says nothing, asks nothing (an overwrite is refused), keeps the last
// failure: for callers that are programs.
class QuietInteraction : public Interaction {
   public:
    void status(std::string_view) override {}
    using Interaction::status;
    bool confirm_overwrite(const std::string&) override { return overwrite; }
    void report(const Failure& failure) override { last_failure = failure; }

    bool overwrite = false;
    Failure last_failure;
};

}  // namespace navora
