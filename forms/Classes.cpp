/*
 * Keeps the two sides of ownership in step: a component enters its owner's list when constructed
 * and leaves it when destroyed.
 */
#include "Classes.h"

#include <algorithm>

TComponent::TComponent(TComponent* owner) : owner_(owner)
{
    if (owner_)
        owner_->components_.push_back(this);
}

TComponent::~TComponent()
{
    DestroyComponents();
    if (owner_)
        owner_->Remove(this);
}

// Among equal names the earliest created wins.
TComponent* TComponent::FindComponent(const String& name) const
{
    for (TComponent* component : components_)
        if (component->Name == name)
            return component;
    return nullptr;
}

void TComponent::DestroyComponents()
{
    while (!components_.empty()) {
        TComponent* last = components_.back();
        // The destructor takes it out of the list.
        delete last;
    }
}

void TComponent::Remove(TComponent* component)
{
    // Searched from the back, where DestroyComponents takes its next victim, so that case ends at
    // the first comparison.
    auto it = std::find(components_.rbegin(), components_.rend(), component);
    if (it != components_.rend())
        components_.erase(std::next(it).base());
}
