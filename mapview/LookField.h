#pragma once
// A field of the map view's look that the painting reads: it reads like a
// plain member, and a write that changes it tells its owner, so that the
// kept picture is drawn whole again. Code and the stored layout's property
// tables both write through it, so no write can leave the picture stale.

template <class Owner, class T>
class LookField {
public:
    LookField(Owner* owner, T value) : owner_(owner), value_(value) {}
    LookField(const LookField&) = delete;
    LookField& operator=(const LookField& other) { return *this = other.value_; }

    operator T() const { return value_; }

    // Writing the value it already has changes nothing and draws nothing again.
    LookField& operator=(T value)
    {
        if (!(value == value_)) {
            value_ = value;
            owner_->LookChanged();
        }
        return *this;
    }

private:
    Owner* owner_;
    T value_;
};
