#include <QApplication>
#include <QMainWindow>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("till"));
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("收银台"));
    window.resize(1920, 1080);
    window.show();
    return QApplication::exec();
}
