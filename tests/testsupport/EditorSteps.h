#pragma once
// A person's steps at a new document window's editor, written as the tests' scripts spell them.
#include "forms/MDIEdit.h"
#include "forms/MDIFrame.h"
#include "testsupport/Widgets.h"

#include <QAccessible>
#include <QKeySequence>
#include <QTest>

// Where a person points at a character: a quarter into its cell, or dx and dy cells further.
// The offset counts a line break as one character, as assistive technologies count.
inline QPoint PointAt(QWidget* editor, QWidget* surface, const QString& where)
{
    const QStringList parts = where.split(':');
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(editor);
    const QRect cell = a->textInterface()->characterRect(parts[0].toInt());
    qreal dx = 0.25, dy = 0.5;
    if (parts.size() > 1) {
        const QStringList d = parts[1].split(',');
        dx += d[0].toDouble();
        dy += d.value(1).toDouble();
    }
    const QPointF global = QPointF(cell.topLeft()) + QPointF(dx * cell.width(), dy * cell.height());
    return surface->mapFromGlobal(global.toPoint());
}

// A new document window with this text, its editor focused.
inline TfrmEdit* NewDocument(const QString& text)
{
    frmMain->MenuNewClick(nullptr);
    auto* w = static_cast<TfrmEdit*>(frmMain->ActiveMDIChild());
    widgets::SetText(*w->Editor, text.toStdString());
    widgets::EditorOf(*w->Editor)->setFocus();
    return w;
}

// Runs the steps of a script on the document's editor: "click@N", "dclick@N", "sclick@N" (with
// Shift), "drag@N-M", where N and M are "offset" or "offset:dx,dy"; "wrap" turns word wrap on;
// "'text'" is typed; anything else is a key as QKeySequence spells it ("Ctrl+Shift+Left").
inline void RunSteps(TfrmEdit* w, const QString& steps)
{
    QWidget* editor = widgets::EditorOf(*w->Editor);
    QWidget* surface = widgets::EditorSurfaceOf(*w->Editor);
    for (const QString& step : steps.split(' ', Qt::SkipEmptyParts)) {
        const qsizetype at = step.indexOf('@');
        const QString kind = step.left(at);
        const QString where = step.mid(at + 1);
        if (step.startsWith('\'')) {
            QTest::keyClicks(editor, step.mid(1, step.size() - 2));
        } else if (step == "wrap") {
            w->MenuWordWrapClick(nullptr);
        } else if (kind == "click") {
            QTest::mouseClick(surface, Qt::LeftButton, {}, PointAt(editor, surface, where));
        } else if (kind == "sclick") {
            QTest::mouseClick(surface, Qt::LeftButton, Qt::ShiftModifier, PointAt(editor, surface, where));
        } else if (kind == "dclick") {
            QTest::mouseDClick(surface, Qt::LeftButton, {}, PointAt(editor, surface, where));
        } else if (kind == "drag") {
            const QStringList ends = where.split('-');
            const QPoint from = PointAt(editor, surface, ends[0]);
            const QPoint to = PointAt(editor, surface, ends[1]);
            QTest::mousePress(surface, Qt::LeftButton, {}, from);
            QTest::mouseMove(surface, (from + to) / 2);
            QTest::mouseMove(surface, to);
            QTest::mouseRelease(surface, Qt::LeftButton, {}, to);
        } else {
            const QKeyCombination key = QKeySequence::fromString(step)[0];
            QVERIFY2(key.key() != Qt::Key_unknown, qPrintable(step));
            QTest::keyClick(editor, key.key(), key.keyboardModifiers());
        }
    }
}
