// What an operation gives back: its outcome, or the failure that stopped it.
// Operations never print, ask or exit on their own; the front end that called
// them decides how a failure is shown and what it means for the run.
#pragma once

#include <string>
#include <utility>
#include <variant>

#include "core/errors.h"

namespace navora {

// A failure: the error code and the value its message quotes (a path, an entry
// name), as error_line() writes them.
struct Failure {
    ErrorCode code = 0;
    std::string value;
};

inline std::string error_line(const Failure& failure) { return error_line(failure.code, failure.value); }

// How an operation that ran to its end ended.
enum class Outcome {
    Done,
    Declined,  // the user said no to a question (an overwrite), and nothing was written
};

// The outcome of an operation, or its failure (as std::expected would hold them).
template <class T = Outcome>
class [[nodiscard]] Result {
   public:
    Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
    Result(Failure failure) : state_(std::in_place_index<1>, std::move(failure)) {}

    bool has_value() const { return state_.index() == 0; }
    explicit operator bool() const { return has_value(); }
    T& value() { return std::get<0>(state_); }
    const T& value() const { return std::get<0>(state_); }
    T& operator*() { return value(); }
    const T& operator*() const { return value(); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    const Failure& error() const { return std::get<1>(state_); }

   private:
    std::variant<T, Failure> state_;
};

// A failure of `code` quoting `value`, for `return fail(...)` in any Result.
inline Failure fail(ErrorCode code, std::string value = {}) { return Failure{code, std::move(value)}; }

}  // namespace navora
