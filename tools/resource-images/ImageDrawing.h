// What the image-drawing tools share: the palette and painting one image at two pixels a point.
#pragma once

#include <QtCore/QDir>
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <cstdio>
#include <functional>

namespace imagedrawing {

constexpr qreal Scale = 2;
inline QString outputFolder;

inline const QColor Blue(0, 122, 255);
inline const QColor Red(230, 57, 53);
inline const QColor Green(52, 178, 84);
inline const QColor Orange(245, 147, 35);
inline const QColor Purple(142, 88, 214);
inline const QColor Black(44, 44, 46);
inline const QColor Grey(142, 142, 147);
inline const QColor LightGrey(209, 209, 214);

// Paints on a transparent image of the size in points and writes "<name>@2x.png".
inline bool draw(const char *name, QSizeF points, const std::function<void(QPainter &)> &paint)
{
    QImage image((points * Scale).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.scale(Scale, Scale);
    paint(painter);
    painter.end();
    const QString path = outputFolder + QLatin1Char('/') + QLatin1String(name) + QLatin1String("@2x.png");
    if (!image.save(path, "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

// A drawing tool's start: the offscreen platform, the application and the output folder from the
// one argument. Without that argument the tool says how to call it and is not ready.
class Tool
{
public:
    Tool(int &argc, char **argv)
        : m_application(argc, argv)
    {
        if (argc != 2) {
            std::fprintf(stderr, "usage: %s OUTPUT-FOLDER\n", argv[0]);
            return;
        }
        outputFolder = QString::fromLocal8Bit(argv[1]);
        m_ready = QDir().mkpath(outputFolder);
    }

    bool ready() const { return m_ready; }

private:
    // Set before the application starts.
    bool m_offscreen = qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication m_application;
    bool m_ready = false;
};

} // namespace imagedrawing
