#pragma once
// The basic types that every unit of the program uses: the text type, the
// root object and the property helper that lets code read and write
// `Control->Checked` like a field while the control stays in charge.

#include <string>

// Texts are UTF-8. The program's own sources are UTF-8 too, so a literal
// like "перейти" is already a String.
using String = std::string;

class TObject {
public:
    TObject() = default;
    TObject(const TObject&) = delete;
    TObject& operator=(const TObject&) = delete;
    virtual ~TObject() = default;
};

// The runtime's process exit: runs the registered exit procedures (the
// application's clean-up among them), then the platform's finalisation, then
// ends the process with the status. Qt's objects must be gone before the C
// library's exit handlers run, so this, not std::exit, is how the program ends.
[[noreturn]] void Halt(int exitCode);

// Registers a procedure for Halt to run; the last registered runs first.
void AddExitProc(void (*procedure)());

// A property that forwards reads and writes to its owner's getter and
// setter. It holds only the owner's address.
template <class Owner, class T, T (Owner::*Get)() const, void (Owner::*Set)(T)>
class TProperty {
public:
    explicit TProperty(Owner* owner) : owner_(owner) {}
    TProperty(const TProperty&) = delete;
    TProperty& operator=(const TProperty& other) { return *this = static_cast<T>(other); }

    operator T() const { return (owner_->*Get)(); }
    TProperty& operator=(T value)
    {
        (owner_->*Set)(value);
        return *this;
    }

private:
    Owner* owner_;
};

// The same for a property whose type is passed by reference.
template <class Owner, class T, const T& (Owner::*Get)() const, void (Owner::*Set)(const T&)>
class TRefProperty {
public:
    explicit TRefProperty(Owner* owner) : owner_(owner) {}
    TRefProperty(const TRefProperty&) = delete;
    TRefProperty& operator=(const TRefProperty& other) { return *this = static_cast<const T&>(other); }

    operator const T&() const { return (owner_->*Get)(); }
    TRefProperty& operator=(const T& value)
    {
        (owner_->*Set)(value);
        return *this;
    }

private:
    Owner* owner_;
};
