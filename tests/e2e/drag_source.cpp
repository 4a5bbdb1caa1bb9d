// Another program to drag files from, for the end-to-end scripts: a window that starts a drag
// of the URI list given as its argument, exactly as given (each %XX one byte of a name), when a
// mouse button goes down in it. Prints what the target under the pointer takes as it answers,
// then the action the drop target took; it runs on, for the target to read the dropped data,
// until it is ended.
// Usage: x11_drag_source 'file:///tmp/caf%E9.txt' [x y]
#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QWidget>

#include <cstdio>

namespace {

class DragSource : public QWidget {
public:
    explicit DragSource(QByteArray uris) : uris_(std::move(uris)) { setWindowTitle("drag source"); }

protected:
    void mousePressEvent(QMouseEvent*) override
    {
        auto* mime = new QMimeData;
        mime->setData("text/uri-list", uris_);
        auto* drag = new QDrag(this);
        drag->setMimeData(mime);
        // Told as the target under the pointer answers, so that the drop waits for a taker.
        connect(drag, &QDrag::actionChanged, this, [](Qt::DropAction action) {
            std::printf("over: %s\n", action == Qt::CopyAction ? "copy" : "nothing");
            std::fflush(stdout);
        });
        const Qt::DropAction action = drag->exec(Qt::CopyAction);
        std::printf("drop: %s\n", action == Qt::CopyAction ? "copied" : "ignored");
        std::fflush(stdout);
        // The target reads the names only now, from this program: it stays until it is ended.
    }

private:
    QByteArray uris_;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s URI [x y]\n", argv[0]);
        return 2;
    }
    DragSource source(QByteArray(argv[1]) + "\r\n");
    source.setGeometry(argc > 3 ? std::atoi(argv[2]) : 850, argc > 3 ? std::atoi(argv[3]) : 650, 150, 100);
    source.show();
    return app.exec();
}
