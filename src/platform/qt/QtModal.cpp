#include "platform/Modal.h"

#include "platform/Forms.h"
#include "platform/qt/Codec.h"
#include "platform/qt/FormHost.h"
#include "platform/qt/Printing.h"

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPushButton>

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
        if (!request.FileName.empty())
            dialog.selectFile(QFile::decodeName(QByteArray::fromStdString(request.FileName)));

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
        request.FileName = codec::FileNameBytes(dialog.selectedFiles().constFirst());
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
