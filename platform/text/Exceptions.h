#pragma once
// The class-library exceptions that the programs let reach the application object, which
// shows their message in a message box and goes on with the message loop.
#include <stdexcept>
#include <string>

#include "platform/text/UnicodeString.h"

class Exception : public std::runtime_error {
public:
    explicit Exception(const UnicodeString &message)
        : std::runtime_error(message.toStdString()), Message(message) {}
    UnicodeString Message;
};

// A file that cannot be opened for reading.
class EFOpenError : public Exception {
public:
    using Exception::Exception;
};

// A file that cannot be created or written.
class EFCreateError : public Exception {
public:
    using Exception::Exception;
};

// A text that is not a number where one is required.
class EConvertError : public Exception {
public:
    using Exception::Exception;
};
