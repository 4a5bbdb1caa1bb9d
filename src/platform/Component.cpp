/*
 * Links components to their owner; a dying one deletes those it owns, then leaves its owner's
 * list.
 */
#include "platform/Component.h"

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

void TComponent::DestroyComponents()
{
    while (!components_.empty()) {
        TComponent* last = components_.back();
        // Without an owner, last skips Remove in its destructor.
        last->owner_ = nullptr;
        components_.pop_back();
        delete last;
    }
}

void TComponent::Remove(TComponent* component)
{
    // Keeps the others in creation order, which DestroyComponents relies on.
    components_.erase(std::remove(components_.begin(), components_.end(), component), components_.end());
}
