#include "language/QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace {

// The few texts of Qt's file dialog that Qt's Chinese file lacks (the kind of an entry in the file list).
class MissingQtTexts : public QTranslator
{
public:
    QString translate(const char* context, const char* sourceText, const char*, int) const override
    {
        if (qstrcmp(context, "QAbstractFileIconProvider") != 0)
            return QString();
        static const struct
        {
            const char* english;
            const char16_t* chinese;
        } table[] = {{"Folder", u"文件夹"}, {"Drive", u"驱动器"}, {"Shortcut", u"快捷方式"}, {"Unknown", u"未知"}};
        for (const auto& row : table) {
            if (qstrcmp(sourceText, row.english) == 0)
                return QString::fromUtf16(row.chinese);
        }
        return QString();
    }
    bool isEmpty() const override { return false; }
};

} // namespace

QtTranslations::QtTranslations() : QtTranslations(QLibraryInfo::path(QLibraryInfo::TranslationsPath)) {}

QtTranslations::QtTranslations(const QString& folder) : folder_(folder), locale_(QLocale()) {}

QtTranslations::~QtTranslations()
{
    apply(UiLanguage::English);
}

bool QtTranslations::apply(UiLanguage language)
{
    if (language == UiLanguage::English) {
        if (installed_) {
            QCoreApplication::removeTranslator(translator_.get());
            QCoreApplication::removeTranslator(missing_.get());
            QLocale::setDefault(locale_);
        }
        installed_ = false;
        return true;
    }
    if (installed_)
        return true;
    if (!translator_) {
        auto translator = std::make_unique<QTranslator>();
        if (!translator->load(QStringLiteral("qtbase_zh_CN"), folder_))
            return false;
        translator_ = std::move(translator);
        missing_ = std::make_unique<MissingQtTexts>();
    }
    QCoreApplication::installTranslator(missing_.get());
    installed_ = QCoreApplication::installTranslator(translator_.get());
    // The kinds of files in the file dialog (and Qt's other words taken from the locale) follow too.
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    return installed_;
}
