#pragma once
// Components: objects with a name that belong to an owner and are destroyed
// with it, in the reverse order of their creation.

#include "System.h"

#include <functional>
#include <vector>

class TComponent : public TObject {
public:
    explicit TComponent(TComponent* owner);
    ~TComponent() override;

    String Name;

    TComponent* Owner() const { return owner_; }
    int ComponentCount() const { return static_cast<int>(components_.size()); }
    TComponent* Components(int index) const { return components_.at(index); }
    // The owned component with this name, or nullptr.
    TComponent* FindComponent(const String& name) const;

    // Frees every owned component, last created first.
    void DestroyComponents();

    // Where a stored layout nests this component: a control's parent, a series' chart.
    virtual void SetParentComponent(TComponent* parent) { (void)parent; }

private:
    void Remove(TComponent* component);

    TComponent* owner_;
    std::vector<TComponent*> components_;
};

using TNotifyEvent = std::function<void(TObject* sender)>;
