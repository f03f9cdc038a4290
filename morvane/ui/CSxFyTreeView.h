#pragma once

#include <QTreeWidget>

#include "morvane/app/CDocumentView.h"

class CMorvaneDoc;

// The message tree, the left pane: one node per group of stored messages,
// one under it per message. Window thread only.
class CSxFyTreeView : public QTreeWidget, public CDocumentView
{
    Q_OBJECT

public:
    CSxFyTreeView(CMorvaneDoc& document, QWidget* parent = nullptr);

    void OnInitialUpdate();
    void OnUpdate(CDocumentView* sender, long hint, const void* pointer) override;

private:
    CMorvaneDoc& m_document;
};
