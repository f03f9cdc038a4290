#pragma once

class QTreeWidget;
class QWidget;

// The look both tree panes share: one column without a header, lines and
// expand buttons down to the root, the selection shown also without focus.
void ApplyTreeStyle(QTreeWidget* tree);

// The style of ApplyTreeStyle alone, for a pane that draws a tree itself:
// the program's style, its branches drawn by the classic Windows style.
void ApplyBranchLineStyle(QWidget* widget);
