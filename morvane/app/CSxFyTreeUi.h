#pragma once

#include <string>

#include "morvane/app/SECS_CONFIG_DATA.h"
#include "morvane/library/SML_DATA.h"

// How a file dialog of the message tree must be set up.
struct CFileDialogSetup
{
    std::string defaultExtension;  // added to a name typed without one: "sml"
    std::string initialName;       // the file name field at first: "*.sml" or empty
    std::string filter;            // the pattern of the files shown: "*.sml"
    bool mustExist = false;        // open: the file must exist
    bool confirmOverwrite = false; // save: ask before replacing a file
};

// The answer to the question whether a changed library is to be saved.
enum class CSaveChoice
{
    Save,
    Discard,
    Cancel,
};

// What the message tree's commands need of the window: file dialogs, the two
// dialogs and message boxes. The window class implements it; tests answer
// with scripted results. Called on the window thread only.
class CSxFyTreeUi
{
public:
    virtual ~CSxFyTreeUi() = default;

    // The chosen path; false on Cancel.
    virtual bool AskOpenPath(const CFileDialogSetup& setup, std::string* path) = 0;
    virtual bool AskSavePath(const CFileDialogSetup& setup, std::string* path) = 0;
    // The new-message dialog; on OK *message holds its sxfy and name, every
    // other text empty. False on Cancel.
    virtual bool RunAddDialog(SML_DATA* message) = 0;
    // The settings dialog, shown with *settings; on OK *settings holds the
    // new ones. False on Cancel (then *settings is unchanged).
    virtual bool RunSettingsDialog(SECS_CONFIG_DATA* settings) = 0;
    // A message box captioned "Morvane" with an OK button.
    virtual void ShowMessageBox(const std::string& text) = 0;
    // A question captioned "Morvane" with the buttons yes (save), no
    // (discard) and cancel; closing it cancels.
    virtual CSaveChoice AskSaveChanges(const std::string& text) = 0;
};
