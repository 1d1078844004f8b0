#pragma once
// The root of the classic object model: published events pass their sender as
// TObject*. Controls, nodes, columns and bands all derive from it.
#include <functional>

class TObject
{
public:
    virtual ~TObject() = default;
};

using TNotifyEvent = std::function<void(TObject *Sender)>;
