#pragma once

#include <functional>

// The root of everything that can send an event.
class TObject {
public:
    TObject() = default;
    TObject(const TObject&) = delete;
    TObject& operator=(const TObject&) = delete;
    virtual ~TObject() = default;
};

// An event handler: an object paired with one of its methods, empty when not set.
using TNotifyEvent = std::function<void(TObject& Sender)>;
