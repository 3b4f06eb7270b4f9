#pragma once

#include "editor/StatusPanel.h"

#include <QObject>
#include <QString>
#include <functional>

class CatalogueEditor;
class CodeEditor;
class DocumentSession;
class Prompts;

// Text that leaves or enters a document: export to a file, import from a file, and text dropped from
// another program on the editor or on the pop window.
class TextExchange : public QObject
{
    Q_OBJECT
public:
    // Where the pop window files dropped text ("Drag text to"): the current or a new document, and at the
    // selection, the front or the end of the document.
    enum DropDocument { CurrentDocument = 0, NewDocument = 1 };
    enum DropPosition { AtSelection = 0, AtFront = -1, AtEnd = 1 };

    struct Deps
    {
        CodeEditor& editor;
        DocumentSession& session;
        CatalogueEditor& catalogue;
        Prompts& prompts;
        std::function<void(StatusPanel, const QString&)> setPanel;
        // The document lock (View > Read Only).
        std::function<bool()> locked;
        // The "Drag text to" options.
        std::function<int()> dropDocument;
        std::function<int()> dropPosition;
    };

    explicit TextExchange(Deps deps, QObject* parent = nullptr);

    void ExportDocumentFile();
    void ImportTextFile();
    // Text dropped on the editor goes in at the start of the selection, lock or not.
    void dropOnEditor(const QString& text);
    // Text dropped on the pop window is filed into the current or a new document and written at once.
    void dropOnPopWindow(const QString& text);

private:
    // Says so and returns true when text is too large for the editor.
    bool refuseHuge(const QString& text);
    // Puts text in at the selection in three steps: the selection and LF, the text, LF.
    void insertBlock(const QString& text);
    // The caret goes to where the selection began (or stays), and nothing is selected.
    void collapseSelectionToStart();

    Deps p_;
};
