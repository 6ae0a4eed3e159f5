// Looks an icon up in the icon theme, the way a desktop finds a menu entry's
// icon, and writes its picture at one size.
// Usage: kolvane_theme_icon NAME SIZE OUTPUT.png
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QPixmap>

#include <cstdio>

int main(int argc, char* argv[]) {
    QGuiApplication application(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s NAME SIZE OUTPUT.png\n", argv[0]);
        return 2;
    }
    const QString name = QString::fromLocal8Bit(argv[1]);
    if (!QIcon::hasThemeIcon(name)) {
        std::fprintf(stderr, "no icon %s in the theme (search path %s)\n", argv[1],
                     qPrintable(QIcon::themeSearchPaths().join(':')));
        return 1;
    }
    const int size = QString::fromLocal8Bit(argv[2]).toInt();
    const QImage image = QIcon::fromTheme(name).pixmap(size, size).toImage();
    return image.size() == QSize(size, size) && image.save(QString::fromLocal8Bit(argv[3])) ? 0 : 1;
}
