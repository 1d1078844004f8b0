#pragma once
// What the exchange dialogs ask of the main window: TExchangeHost,
// implemented by the window and installed while it lives
// (TExchangeHostScope). Without one "Feldwerte..." of the file take-over
// opens nothing.
#include "platform/runtime/hostscope.h"

class TExchangeHost
{
public:
    virtual ~TExchangeHost() = default;
    // The record editor in its mode for the values of taken-over documents.
    virtual void EditTakeOverValues() = 0;
};
using TExchangeHostScope = THostScope<TExchangeHost>;
