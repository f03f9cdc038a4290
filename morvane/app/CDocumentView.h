#pragma once

// What the document knows of a view: it receives the document's update hints.
// The window classes implement it; tests implement it with recorders. Called
// on the window thread only.
class CDocumentView
{
public:
    virtual ~CDocumentView() = default;

    // `sender` is the view that raised the hint (null for a broadcast to all
    // views); `hint` a number of ViewHints.h or a main command id; `pointer`
    // is valid only during the call.
    virtual void OnUpdate(CDocumentView* sender, long hint, const void* pointer) = 0;
};
