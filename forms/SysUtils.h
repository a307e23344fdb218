#pragma once
// Exceptions that the form layer and the chart raise, and that the
// application object displays.

#include "System.h"

#include <exception>

class Exception : public std::exception {
public:
    explicit Exception(String message) : message_(std::move(message)) {}
    const String& Message() const { return message_; }
    const char* what() const noexcept override { return message_.c_str(); }

private:
    String message_;
};

// A silent exception: it ends a handler and shows nothing.
class EAbort : public Exception {
public:
    using Exception::Exception;
};

// A stored layout that cannot be read.
class EReadError : public Exception {
public:
    using Exception::Exception;
};

class EStreamError : public Exception {
public:
    using Exception::Exception;
};

// A file that cannot be created or opened.
class EFCreateError : public EStreamError {
public:
    using EStreamError::EStreamError;
};

// A write that did not go through, for example on a full disk.
class EWriteError : public EStreamError {
public:
    using EStreamError::EStreamError;
};

// Memory that could not be had, with the platform's words for it: "Out of
// memory".
class EOutOfMemory : public Exception {
public:
    EOutOfMemory() : Exception("Out of memory") {}
};

// Ends a handler without a message, like an EAbort raised by hand.
[[noreturn]] void Abort();
