#include "language/QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

QtTranslations::QtTranslations() : QtTranslations(QLibraryInfo::path(QLibraryInfo::TranslationsPath)) {}

QtTranslations::QtTranslations(const QString& folder) : folder_(folder) {}

QtTranslations::~QtTranslations()
{
    if (installed_)
        QCoreApplication::removeTranslator(translator_.get());
}

bool QtTranslations::apply(UiLanguage language)
{
    if (language == UiLanguage::English) {
        if (installed_)
            QCoreApplication::removeTranslator(translator_.get());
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
    }
    installed_ = QCoreApplication::installTranslator(translator_.get());
    return installed_;
}
