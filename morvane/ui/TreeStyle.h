#pragma once

class QTreeWidget;

// The look both tree panes share: one column without a header, lines and
// expand buttons down to the root, the selection shown also without focus.
void ApplyTreeStyle(QTreeWidget* tree);
