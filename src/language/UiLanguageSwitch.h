#pragma once

#include "language/Prompts.h"
#include "language/QtTranslations.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QLineEdit;
class QWidget;
class QtPropertyAccess;
class TGenLangFile;
class TMultiLanguages;

// The interface language of the program's windows. Each window registers itself; switching applies the
// language file lng/<window name><Eng|Chn>.lng of every registered window, in a fixed order of names.
// Also holds the developer's command, an invisible edit box Edit2 on the main window whose double-click
// writes the English texts of every window for translators.
class UiLanguageSwitch : public QObject
{
    Q_OBJECT
public:
    // The order in which the windows are switched; windows of other names follow in registration order.
    static const QStringList WindowOrder;
    // Where the developer's command writes <window name>Eng.txt, below the start folder.
    static inline const QString TemplateFolder = QStringLiteral("lng/templates");

    // folder is the start folder, whose lng folder holds the language files.
    UiLanguageSwitch(QWidget& mainWindow, Prompts& prompts, const QString& folder);
    ~UiLanguageSwitch() override;

    // Adds a window, known by its object name, to those switched.
    void registerWindow(QWidget* window);
    // Adds a window that is made on its first use, after the language may have been switched: it is laid
    // under the language applied last, as if it had been switched with the others.
    void adoptWindow(QWidget* window);
    // Names what makes the windows made on first use; make() adopts them. Called when every window is
    // needed (the list below, the translators' files).
    void registerMaker(std::function<void()> make);
    // Every window, in the order of WindowOrder; those made on first use are made now.
    QList<QWidget*> windows();

    // Applies the language's files to every registered window, and Qt's own translation to its dialogs.
    void apply(UiLanguage language);
    // The file a window's texts come from in a language.
    static QString languageFile(const QString& folder, const QString& window, UiLanguage language);

    // Writes the main window's texts into a file chosen in the save dialog (when one is chosen), then
    // every registered window's into lng/templates/<name>Eng.txt of the start folder.
    void Edit2DblClick();
    QLineEdit* Edit2() const { return Edit2_; }

    TMultiLanguages& MultiLanguages1() { return *multiLanguages_; }
    TGenLangFile& GenLangFile1() { return *genLangFile_; }
    const QtTranslations& qtTranslations() const { return qtTranslations_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget& mainWindow_;
    Prompts& prompts_;
    std::unique_ptr<QtPropertyAccess> access_;
    std::unique_ptr<TMultiLanguages> multiLanguages_;
    std::unique_ptr<TGenLangFile> genLangFile_;
    // The windows made so far, in the order of WindowOrder.
    QList<QWidget*> madeWindows() const;
    void lay(QWidget* window, UiLanguage language);

    QList<QPointer<QWidget>> windows_;
    std::vector<std::function<void()>> makers_;
    std::optional<UiLanguage> applied_;
    QLineEdit* Edit2_ = nullptr;
    QString folder_;
    QtTranslations qtTranslations_;
};
