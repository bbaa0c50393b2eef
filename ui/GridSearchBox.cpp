/*
 * Wires a window's search box and its grid together through one event filter: digit and letter
 * keys in the grid become search text, Down in the box hands the focus back, and keys that match
 * one of the window's action shortcuts are passed on to the window. Text changes and column-title
 * clicks go to the hooks the window passed in, so searching and sorting stay outside this class.
 * The object is a child of the window and lives as long as it does.
 */
#include "ui/GridSearchBox.h"

#include "data/GridSearch.h"
#include "platform/TableText.h"
#include "ui/MessageBoxes.h"
#include "ui/ThemeDBGrid.h"

#include <QAction>
#include <QKeyEvent>
#include <QLineEdit>
#include <exception>

GridSearchBox::GridSearchBox(QWidget& window, QLineEdit& edit, TThemeDBGrid& grid,
                             std::uint32_t highlight, Hooks hooks)
    : QObject(&window)
    , window_(window)
    , edit_(edit)
    , grid_(grid)
    , highlight_(highlight)
    , hooks_(std::move(hooks)) {
    // This one object filters both widgets; eventFilter tells them apart by the watched pointer.
    edit_.installEventFilter(this);
    grid_.installEventFilter(this);
    // Every text change runs the search hook once, whether the user typed it or gridKeyPress set
    // it.
    connect(&edit_, &QLineEdit::textChanged, this,
            [this](const QString& text) { hooks_.search(toTableText(text)); });
    connect(&grid_, &TThemeDBGrid::titleClick, this, &GridSearchBox::titleClicked);
}

bool GridSearchBox::eventFilter(QObject* watched, QEvent* event) {
    // A key the helper handles is consumed by returning true; any other event goes on to the
    // widget as usual.
    if (watched == &grid_) {
        if (event->type() == QEvent::KeyPress &&
            gridKeyPress(static_cast<const QKeyEvent&>(*event)))
            return true;
    } else if (watched == &edit_) {
        if (event->type() == QEvent::KeyPress && editKeyDown(static_cast<const QKeyEvent&>(*event)))
            return true;
        // The search box must not keep the window's shortcuts (Ctrl+Del, Enter) for itself.
        if (event->type() == QEvent::ShortcutOverride &&
            isWindowShortcut(static_cast<const QKeyEvent&>(*event))) {
            // Ignoring the override lets Qt try the key as a shortcut instead of handing it to the
            // line edit as text.
            event->ignore();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

// A typed digit or letter starts a search: it becomes the search box's only text. The same
// letter typed again after a move in the grid searches again, though the text stays the same.
bool GridSearchBox::gridKeyPress(const QKeyEvent& key) {
    // Keys with Ctrl, Alt or Meta stay with the grid so its own commands keep working; Shift alone
    // does not stop a search.
    if (key.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    const std::optional<std::string> typed = GridSearch::GridSearchKey(key.text());
    if (!typed)
        return false;
    const std::string_view text(*typed);
    edit_.setFocus();
    // setText with an unchanged text emits no textChanged, so in that case the search is run
    // directly; otherwise setText runs it through the textChanged connection.
    if (edit_.text() == fromTableText(text))
        hooks_.search(text);
    else
        edit_.setText(fromTableText(text));
    // The cursor goes to the end, so the next typed character is appended.
    edit_.setCursorPosition(int(edit_.text().size()));
    return true;
}

bool GridSearchBox::editKeyDown(const QKeyEvent& key) {
    if (key.key() != Qt::Key_Down)
        return false;
    grid_.setFocus();
    return true;
}

bool GridSearchBox::isWindowShortcut(const QKeyEvent& key) const {
    // Enter on the keypad stands for Enter.
    const QKeySequence typed(
        QKeyCombination(key.modifiers() & ~Qt::KeypadModifier, Qt::Key(key.key())));
    // Only the window's own actions are compared, and only their exact key sequences.
    for (const QAction* action : window_.actions()) {
        for (const QKeySequence& shortcut : action->shortcuts())
            if (shortcut == typed)
                return true;
    }
    return false;
}

void GridSearchBox::titleClicked(int column, const std::string& fieldName) {
    // The column is highlighted before the sort hook runs; a failing sort is shown in the error
    // box, and the focus goes to the search box either way.
    OszlopKiemeles(grid_, column, highlight_);
    try {
        hooks_.titleClick(fieldName);
    } catch (const std::exception& error) {
        ProgramErrorBox(error, &window_);
    }
    edit_.setFocus();
}
