/*
 * Renders SVG pictures behind Qt's icon interface, for whatever size, mode and state is asked for.
 * The function at the end hands an engine its two paths; paint turns the wanted rectangle into
 * device pixels and calls pixmap, which looks in its cache, measures with actualSize, renders, and
 * lets the style alter the result where a mode has no picture. Measuring and rendering both get
 * their parsed picture from renderer.
 */
#include "shell/SvgIcon.h"

#include <QApplication>
#include <QHash>
#include <QIconEngine>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QStyle>
#include <QStyleOption>
#include <QSvgRenderer>

#include <memory>

namespace {

class SvgIconEngine final : public QIconEngine
{
public:
    SvgIconEngine(const QString& normal, const QString& selected) : normal_(normal), selected_(selected) {}

    // The copy gets the paths alone: it parses the pictures again and starts with an empty cache.
    QIconEngine* clone() const override { return new SvgIconEngine(normal_, selected_); }

    QString key() const override { return QStringLiteral("codicarta-svg"); }

    bool isNull() override { return normal_.isEmpty(); }

    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State) override
    {
        QSvgRenderer* picture = renderer(mode);
        if (!picture || !picture->isValid())
            return QSize();
        // The proportions are kept: a picture of 48 by 24 asked for at 32 by 32 measures 32 by 16.
        QSize actual = picture->defaultSize();
        if (!actual.isNull())
            actual.scale(size, Qt::KeepAspectRatio);
        return actual;
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        // Size, mode and state take separate bits of the key: Selected (3) with Off (1) gives 3 *
        // 4 + 1 = 13 in the low ones.
        const quint64 key = (quint64(quint16(size.width())) << 32) | (quint64(quint16(size.height())) << 16) |
                            (quint64(mode) << 2) | quint64(state);
        if (const auto it = drawn_.constFind(key); it != drawn_.cend())
            return *it;
        const QSize actual = actualSize(size, mode, state);
        QPixmap drawn;
        if (!actual.isEmpty()) {
            QImage image(actual, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            QPainter painter(&image);
            renderer(mode)->render(&painter);
            painter.end();
            drawn = QPixmap::fromImage(image);
            // A mode without a picture of its own takes the style's look of the normal one (greyed when
            // disabled).
            const bool ownPicture = mode == QIcon::Normal || (mode == QIcon::Selected && !selected_.isEmpty());
            // The style belongs to a widgets application; under any other kind the normal picture
            // stays as drawn.
            if (!ownPicture && qobject_cast<QApplication*>(QCoreApplication::instance())) {
                QStyleOption option;
                option.palette = QGuiApplication::palette();
                const QPixmap generated = QApplication::style()->generatedIconPixmap(mode, drawn, &option);
                if (!generated.isNull())
                    drawn = generated;
            }
        }
        // A picture that cannot be read leaves a null pixmap, which is kept too, so this request
        // does not try it again.
        drawn_.insert(key, drawn);
        return drawn;
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatio() : 1.0;
        QPixmap drawn = pixmap(rect.size() * ratio, mode, state);
        drawn.setDevicePixelRatio(ratio);
        painter->drawPixmap(rect, drawn);
    }

private:
    QSvgRenderer* renderer(QIcon::Mode mode)
    {
        const bool selected = mode == QIcon::Selected && !selected_.isEmpty();
        std::unique_ptr<QSvgRenderer>& picture = selected ? selectedPicture_ : normalPicture_;
        if (!picture)
            picture = std::make_unique<QSvgRenderer>(selected ? selected_ : normal_);
        return picture.get();
    }

    QString normal_;
    QString selected_;
    std::unique_ptr<QSvgRenderer> normalPicture_;
    std::unique_ptr<QSvgRenderer> selectedPicture_;
    QHash<quint64, QPixmap> drawn_;
};

} // namespace

QIcon svgIcon(const QString& path, const QString& selectedPath)
{
    return QIcon(new SvgIconEngine(path, selectedPath));
}
