#pragma once
// A value or an error message: how the transport layer reports failures without exceptions.
#include <optional>
#include <string>
#include <utility>

namespace transport {

template <class T>
class Result {
public:
    Result(T value) : value_(std::move(value)) {}

    // `hostile`: the input was built to harm its reader (nested past any real message), not just
    // garbled; a server ends the connection it came on.
    static Result failure(std::string message, bool hostile = false) {
        Result r;
        r.error_ = std::move(message);
        r.hostile_ = hostile;
        return r;
    }

    bool ok() const { return value_.has_value(); }
    explicit operator bool() const { return ok(); }

    // Only valid when ok().
    const T& value() const& { return *value_; }
    T& value() & { return *value_; }
    T&& value() && { return std::move(*value_); }
    const T& operator*() const& { return *value_; }
    const T* operator->() const { return &*value_; }

    // Empty when ok().
    const std::string& error() const { return error_; }
    bool hostile() const { return hostile_; }

private:
    Result() = default;
    std::optional<T> value_;
    std::string error_;
    bool hostile_ = false;
};

}  // namespace transport
