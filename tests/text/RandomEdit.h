#pragma once
// One random step of a user's editing, made on the edit buffer and on the plain model of
// Reference.h alike: the engine's test takes its choices from a seeded generator, the fuzzer
// from its input. The caller compares the two afterwards.
#include "Reference.h"
#include "text/EditBuffer.h"

#include <algorithm>
#include <string>

namespace reference {

// choose.Pick(n): 0..n-1; choose.Place(length): -1..length+1, just outside the text too;
// choose.Bytes(maxLength): up to that many bytes, line breaks among them.
// Returns what the buffer and the model disagreed on, or nullptr.
template <class Choose>
const char* RandomEditStep(text::EditBuffer& buffer, Document& model, Choose& choose)
{
    text::TextDocument& doc = buffer.Document();
    const Position length = Position(model.Text().size());
    const text::Selection selected = buffer.Selected();
    const Position start = buffer.SelectionStart();
    const Position end = buffer.SelectionEnd();
    const unsigned op = choose.Pick(100);
    const char* disagreement = nullptr;
    const auto expect = [&](bool same, const char* what) {
        if (!same && !disagreement)
            disagreement = what;
    };
    if (op < 30) {
        // Typing at the caret or over the selection; now and then in overwrite mode.
        const std::string c = choose.Bytes(1);
        const bool overwrite = choose.Pick(5) == 0;
        Position to = end;
        if (overwrite && start == end)
            to = std::min(LineEnd(model.Text(), LineOf(model.Text(), start)), start + Position(c.size()));
        buffer.Type(c, overwrite);
        const Position after = model.Replace(start, to, c);
        expect(buffer.Selected() == text::Selection{after, after}, "typing");
    } else if (op < 40) {
        // Backspace or Delete: the selection, or a character (a line break whole).
        const bool back = choose.Pick(2) == 0;
        buffer.Delete(back ? text::CaretMove::CharLeft : text::CaretMove::CharRight);
        Position from = start, to = end;
        if (from == to) {
            from = back ? from - 1 : from;
            to = back ? to : to + 1;
        }
        if (from >= 0 && to <= length) {
            const Position after = model.Replace(from, to, "");
            expect(buffer.Selected() == text::Selection{after, after}, "deleting");
        }
    } else if (op < 58) {
        const Position from = choose.Place(length);
        const Position to = choose.Place(length);
        const std::string bytes = choose.Bytes(8);
        buffer.Replace(from, to, bytes);
        const Position after = model.Replace(from, to, bytes);
        expect(buffer.Selected() == text::Selection{after, after}, "replacing");
    } else if (op < 66) {
        if (model.CanUndo() != buffer.History().CanUndo())
            return "whether there is an undo";
        if (buffer.Undo())
            expect(buffer.Selected() == model.Undo(), "undo's selection");
    } else if (op < 70) {
        if (model.CanRedo() != buffer.History().CanRedo())
            return "whether there is a redo";
        if (buffer.Redo())
            expect(buffer.Selected() == model.Redo(), "redo's selection");
    } else if (op < 76) {
        buffer.Select(choose.Place(length), choose.Place(length));
    } else if (op < 82) {
        static constexpr text::CaretMove kMoves[] = {text::CaretMove::CharLeft,  text::CaretMove::CharRight,
                                                     text::CaretMove::WordLeft,  text::CaretMove::WordRight,
                                                     text::CaretMove::TextStart, text::CaretMove::TextEnd};
        const bool extend = choose.Pick(2) == 0;
        const Position to = buffer.CaretTarget(kMoves[choose.Pick(6)], extend);
        buffer.Select(extend ? selected.anchor : to, to);
    } else if (op < 88) {
        // As Replace All makes its edits: one step, the selection moving with the text.
        buffer.History().BeginGroup();
        model.BeginGroup();
        for (unsigned i = choose.Pick(5); i > 0; --i) {
            const Position from = choose.Place(Position(model.Text().size()));
            const Position to = from + Position(choose.Pick(4));
            const std::string bytes = choose.Bytes(4);
            buffer.ReplaceBeside(from, to, bytes);
            model.Replace(from, to, bytes);
        }
        buffer.History().EndGroup();
        model.EndGroup();
    } else if (op < 94) {
        buffer.History().SetSavePoint();
        model.SetSavePoint();
    } else if (op < 96) {
        const std::string bytes = choose.Bytes(30);
        doc.Load(bytes);
        model.Load(bytes);
        expect(buffer.Selected() == text::Selection{}, "the selection after a load");
    } else {
        const std::string pattern = choose.Bytes(3);
        const Position from = choose.Place(length);
        const bool matchCase = choose.Pick(2) == 0;
        expect(doc.Find(from, pattern, matchCase) == Find(model.Text(), from, pattern, matchCase), "a search");
    }
    // The buffer told its history of the selection after each of these; the model hears it here.
    model.SetSelection(buffer.Selected());
    return disagreement;
}

} // namespace reference
