#include "platform/Modal.h"

#include "platform/Dialogs.h"
#include "platform/Forms.h"
#include "platform/qt/Codec.h"
#include "platform/qt/FormHost.h"
#include "platform/qt/Printing.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPushButton>

#include <dirent.h>

#include <memory>
#include <optional>

namespace {

QString QtFilter(const TFileFilter& filter)
{
    const QString description = codec::ToDisplay(filter.Description);
    // "*.*" means every file here, also those without a dot.
    const QString pattern = filter.Pattern == "*.*" ? QStringLiteral("*") : codec::ToDisplay(filter.Pattern);
    QString shown = description;
    const int paren = int(shown.lastIndexOf(u'('));
    if (paren > 0)
        shown = shown.left(paren).trimmed();
    return QStringLiteral("%1 (%2)").arg(shown, pattern);
}

QMessageBox::Icon IconOf(TMsgDlgType type)
{
    switch (type) {
    case mtInformation:
        return QMessageBox::Information;
    case mtConfirmation:
        return QMessageBox::Question;
    case mtError:
        return QMessageBox::Critical;
    case mtPlain:
        break;
    }
    return QMessageBox::NoIcon;
}

// Names whose bytes are not UTF-8 have no Qt text of their own: Qt shows each such byte as
// U+FFFD, and its dialogs do not list them. A name that comes back from a dialog holding U+FFFD
// therefore stands for bytes that the dialog could not tell.
constexpr QChar kUnshown = QChar::ReplacementCharacter;

bool ShownAsIs(const AnsiString& name) { return codec::FileNameBytes(QFile::decodeName(name.c_str())) == name; }

// The entries of a folder, by the bytes of their names.
std::vector<AnsiString> EntriesOf(const AnsiString& folder)
{
    std::vector<AnsiString> names;
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.empty() ? "." : folder.c_str()), ::closedir);
    if (!dir)
        return names;
    while (const dirent* entry = ::readdir(dir.get()))
        names.emplace_back(entry->d_name);
    return names;
}

// The path a shown one stands for: each part that holds U+FFFD is the one entry of its folder
// that is shown so. None when no entry or more than one is.
std::optional<AnsiString> PathBehind(const QString& shown)
{
    AnsiString path;
    const QStringList parts = shown.split(u'/');
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QString& part = parts[i];
        AnsiString name = codec::FileNameBytes(part);
        if (part.contains(kUnshown)) {
            int matches = 0;
            for (const AnsiString& entry : EntriesOf(i == 1 && path.empty() ? "/" : path))
                if (QFile::decodeName(entry.c_str()) == part) {
                    name = entry;
                    ++matches;
                }
            if (matches != 1)
                return std::nullopt;
        }
        path += (i > 0 ? "/" : "") + name;
    }
    return path;
}

// The entries of the folder the dialog shows that it cannot list, as their names are shown.
QStringList UnlistedIn(const QString& folder)
{
    QStringList unlisted;
    if (const std::optional<AnsiString> bytes = PathBehind(folder))
        for (const AnsiString& entry : EntriesOf(*bytes))
            if (!ShownAsIs(entry))
                unlisted << QFile::decodeName(entry.c_str());
    unlisted.sort();
    return unlisted;
}

// Below the dialog's fields: the files of its folder that it does not list, by the names that
// reach them when typed.
void SayUnlisted(QFileDialog& dialog)
{
    auto* notice = dialog.findChild<QLabel*>("UnlistedNotice");
    auto* grid = qobject_cast<QGridLayout*>(dialog.layout());
    if (!notice && grid) {
        notice = new QLabel(&dialog);
        notice->setObjectName("UnlistedNotice");
        notice->setWordWrap(true);
        notice->setTextFormat(Qt::PlainText);
        grid->addWidget(notice, grid->rowCount(), 0, 1, grid->columnCount());
    }
    if (!notice)
        return;
    constexpr qsizetype kNamed = 5;
    QStringList unlisted = UnlistedIn(dialog.directory().absolutePath());
    notice->setVisible(!unlisted.isEmpty());
    if (unlisted.size() > kNamed) {
        unlisted.resize(kNamed);
        unlisted << QStringLiteral("...");
    }
    notice->setText(QStringLiteral("Not listed, as their names cannot be shown whole: %1. Type one as it stands "
                                   "here to choose it.")
                        .arg(unlisted.join(QStringLiteral(", "))));
}

// The dialog cannot enter a folder whose name it cannot show: it starts in the nearest one
// above that it can, with the rest of the path as the name, which it then gives back whole.
void ProposeName(QFileDialog& dialog, const AnsiString& name)
{
    AnsiString folder = name.substr(0, name.rfind('/') + 1);
    const size_t own = folder.size();
    while (folder.size() > 1 && !ShownAsIs(folder)) {
        folder.pop_back();
        folder.erase(folder.rfind('/') + 1);
    }
    if (folder.empty() || folder.size() == own) {
        dialog.selectFile(QFile::decodeName(name.c_str()));
        return;
    }
    dialog.setDirectory(QFile::decodeName(folder.c_str()));
    dialog.selectFile(QFile::decodeName(name.substr(folder.size()).c_str()));
}

class RealModal : public TModalSeam {
public:
    int Message(const TMessageRequest& request) override
    {
        QMessageBox box(IconOf(request.Type), codec::ToDisplay(request.Caption), codec::ToDisplay(request.Text),
                        QMessageBox::NoButton, QApplication::activeWindow());
        box.setObjectName("MessageBox");
        box.setTextFormat(Qt::PlainText);
        std::vector<QPushButton*> buttons;
        for (const AnsiString& caption : request.Buttons) {
            QPushButton* b = box.addButton(codec::ToDisplay(caption), QMessageBox::AcceptRole);
            b->setObjectName(codec::ToName(caption).remove(u'&'));
            buttons.push_back(b);
        }
        if (!buttons.empty()) {
            box.setDefaultButton(buttons.at(size_t(request.DefaultButton)));
            box.setEscapeButton(buttons.at(size_t(request.EscapeButton)));
        }
        box.exec();
        for (size_t i = 0; i < buttons.size(); ++i)
            if (box.clickedButton() == buttons[i])
                return int(i);
        return request.EscapeButton;
    }

    bool FileDialog(TFileDialogRequest& request) override
    {
        QFileDialog dialog(QApplication::activeWindow());
        dialog.setObjectName(request.Save ? "SaveFileDialog" : "OpenFileDialog");
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
        dialog.setAcceptMode(request.Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        // Names that do not exist yet are the caller's to judge.
        dialog.setFileMode(QFileDialog::AnyFile);
        QStringList filters;
        for (const TFileFilter& f : request.Filters)
            filters << QtFilter(f);
        dialog.setNameFilters(filters);
        if (request.FilterIndex >= 1 && request.FilterIndex <= filters.size())
            dialog.selectNameFilter(filters.at(request.FilterIndex - 1));
        const QString proposed = QFile::decodeName(QByteArray::fromStdString(request.FileName));
        if (!request.FileName.empty())
            ProposeName(dialog, request.FileName);
        SayUnlisted(dialog);
        QObject::connect(&dialog, &QFileDialog::directoryEntered, &dialog, [&dialog] { SayUnlisted(dialog); });

        // The dialog rewrites a typed extension when another file type is picked; the name
        // must come back as the user typed it.
        QString typed;
        if (auto* edit = dialog.findChild<QLineEdit*>("fileNameEdit")) {
            typed = edit->text();
            QObject::connect(edit, &QLineEdit::textEdited, &dialog, [&typed](const QString& t) { typed = t; });
            QObject::connect(&dialog, &QFileDialog::filterSelected, edit, [edit, &typed] {
                if (!typed.isEmpty())
                    edit->setText(typed);
            });
        }
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return false;
        const QString chosen = dialog.selectedFiles().constFirst();
        if (chosen.contains(kUnshown)) {
            // The name proposed, kept as shown, is that name; any other is the file it shows.
            std::optional<AnsiString> behind;
            if (!ShownAsIs(request.FileName) && chosen == QFileInfo(proposed).absoluteFilePath())
                behind = request.FileName;
            else
                behind = PathBehind(chosen);
            if (!behind) {
                MessageDlg(Format("Cannot tell which file %s is: \xEF\xBF\xBD stands for a part of a name that "
                                  "cannot be shown, and no file or more than one is shown so.",
                                  codec::FileNameBytes(chosen)),
                           mtInformation, {mbOK});
                return false;
            }
            request.FileName = *behind;
        } else {
            request.FileName = codec::FileNameBytes(chosen);
        }
        request.FilterIndex = int(filters.indexOf(dialog.selectedNameFilter())) + 1;
        if (request.FilterIndex < 1)
            request.FilterIndex = 1;
        return true;
    }

    bool PrintDialog(TPrintDialogKind kind) override
    {
        if (kind == TPrintDialogKind::PrinterSetup) {
            QPageSetupDialog dialog(&ApplicationPrinter(), QApplication::activeWindow());
            dialog.setObjectName("PrinterSetupDialog");
            return dialog.exec() == QDialog::Accepted;
        }
        QPrintDialog dialog(&ApplicationPrinter(), QApplication::activeWindow());
        dialog.setObjectName("PrintDialog");
        dialog.setOptions(QAbstractPrintDialog::PrintCollateCopies | QAbstractPrintDialog::PrintShowPageSize);
        return dialog.exec() == QDialog::Accepted;
    }

    int ShowModal(TForm& form) override
    {
        if (auto* dialog = form.Host().dialog.data())
            dialog->exec();
        return form.ModalResult();
    }
};

RealModal realModal;
TModalSeam* installed = nullptr;

} // namespace

TModalSeam& Modal() { return installed ? *installed : realModal; }

void SetModalSeam(TModalSeam* seam) { installed = seam; }

TModalSeam& QtModal() { return realModal; }
