#include "morvane/ui/CSxFyTreeView.h"

#include "morvane/app/CMorvaneDoc.h"

CSxFyTreeView::CSxFyTreeView(CMorvaneDoc& document, QWidget* parent)
    : QTreeWidget(parent)
    , m_document(document)
{
    setHeaderHidden(true);
    setRootIsDecorated(true);
}

void CSxFyTreeView::OnInitialUpdate()
{
}

void CSxFyTreeView::OnUpdate(CDocumentView*, long, const void*)
{
}
