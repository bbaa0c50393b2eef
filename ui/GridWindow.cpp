/*
 * Builds the shared layout of a grid window (tool bar, title panel with the search box, data grid,
 * status bar and popup menu) from a GridWindowParts description into a GridWindowWidgets record,
 * then finishes it when shown. createGridWidgets must run before showGridWindow, which reads the
 * tool bar, grid and search box back from the record. Commands and the placement store run inside
 * a catch that shows any std::exception in the program error box, parented to the window.
 */
#include "ui/GridWindow.h"

#include "platform/TableText.h"
#include "ui/ImageList.h"
#include "ui/MenuBeallitas.h"
#include "ui/MessageBoxes.h"
#include "ui/ThemeDBGrid.h"
#include "ui/WindowPlacement.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>

namespace {

constexpr int TitlePanelHeight = 35;
constexpr int PositionPanelWidth = 100;

// Only actions shown as tool buttons are listed; separators and actions with other widgets are
// skipped.
QList<QToolButton*> toolButtons(const QToolBar& toolBar) {
    QList<QToolButton*> buttons;
    for (QAction* action : toolBar.actions())
        if (auto* button = qobject_cast<QToolButton*>(toolBar.widgetForAction(action)))
            buttons.append(button);
    return buttons;
}

// nullptr stands for a separator.
void addActionList(QWidget& target, const std::vector<QAction*>& list) {
    for (QAction* action : list) {
        if (action == nullptr) {
            // Each nullptr gets its own separator action, parented to the target so it is deleted
            // with it.
            auto* separator = new QAction(&target);
            separator->setSeparator(true);
            target.addAction(separator);
        } else {
            target.addAction(action);
        }
    }
}

} // namespace

QAction* newGridAction(QWidget& window, const char* name, const char* caption, const char* hint,
                       int image, const QList<QKeySequence>& shortcuts) {
    // The action belongs to the window and is added to it, so with WindowShortcut its keys work
    // anywhere in the window, and GridSearchBox finds them through the window's actions.
    auto* action = new QAction(fromTableText(caption), &window);
    action->setObjectName(QLatin1String(name));
    action->setToolTip(fromTableText(hint));
    action->setIcon(ImageList::icon(image));
    action->setShortcuts(shortcuts);
    action->setShortcutContext(Qt::WindowShortcut);
    window.addAction(action);
    return action;
}

QFont withPointSize(QFont font, int points) {
    font.setPointSize(points);
    return font;
}

void setUpGridWindow(QDialog& window, const char* formName, const QString& title,
                     const QFont& designFont) {
    window.setObjectName(QLatin1String(formName));
    window.setWindowTitle(title);
    // These flags make the dialog an ordinary top-level window with minimise, maximise and close
    // buttons.
    window.setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    window.setSizeGripEnabled(false);
    window.setFont(designFont);
}

namespace {

QToolBar* createToolBar(QWidget& window, const std::vector<QAction*>& actions, QSize buttonSize) {
    auto* toolBar = new QToolBar(&window);
    toolBar->setObjectName(QStringLiteral("ToolBar1"));
    toolBar->setMovable(false);
    toolBar->setFloatable(false);
    toolBar->setIconSize(QSize(16, 16));
    toolBar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    addActionList(*toolBar, actions);
    // Buttons are sized only after every action is added, because fitToolButtons measures all of
    // them.
    for (QToolButton* button : toolButtons(*toolBar))
        button->setAutoRaise(true);
    fitToolButtons(*toolBar, buttonSize);
    return toolBar;
}

void createTitlePanel(QWidget& window, GridWindowWidgets& widgets, const QString& title,
                      const QFont& designFont) {
    auto* panel = new QLabel(title, &window);
    panel->setObjectName(QStringLiteral("Panel1"));
    panel->setAlignment(Qt::AlignCenter);
    panel->setFixedHeight(TitlePanelHeight);
    panel->setFrameShape(QFrame::StyledPanel);
    QFont font;
    font.setFamilies({QStringLiteral("Arial"), QStringLiteral("Liberation Sans")});
    font.setBold(true);
    font.setPixelSize(15);
    panel->setFont(font);

    // The search box is a child of the title label, placed by hand at (12, 4) rather than by a
    // layout; it keeps the design font, not the bold title font, and showGridWindow later sets its
    // width.
    auto* edit = new QLineEdit(panel);
    edit->setObjectName(QStringLiteral("Edit1"));
    edit->setFont(designFont);
    edit->move(12, 4);
    widgets.Panel1 = panel;
    widgets.Edit1 = edit;
}

TThemeDBGrid* createGrid(QWidget& window, TMemTable& table,
                         const std::vector<std::string>& fieldNames, QAction& doubleClick) {
    auto* grid = new TThemeDBGrid(&window);
    grid->setObjectName(QStringLiteral("DBGrid1"));
    grid->SetDataSource(&table);
    grid->SetColumns(fieldNames);
    // A custom policy makes the grid emit customContextMenuRequested, which createPopupMenu
    // connects to the menu.
    grid->setContextMenuPolicy(Qt::CustomContextMenu);
    grid->installEventFilter(&window);
    // A double click triggers the given action, so it runs the same command as that action's
    // button or menu item.
    QObject::connect(grid, &TThemeDBGrid::dblClick, &doubleClick, &QAction::trigger);
    return grid;
}

void createStatusBar(QWidget& window, GridWindowWidgets& widgets) {
    auto* bar = new QStatusBar(&window);
    bar->setObjectName(QStringLiteral("StatusBar1"));
    auto* position = new QLabel(bar);
    // The position label keeps a fixed 100 pixels; the text label, with stretch 1, takes the rest
    // of the bar.
    position->setFixedWidth(PositionPanelWidth);
    auto* text = new QLabel(bar);
    bar->addWidget(position);
    bar->addWidget(text, 1);
    widgets.StatusBar1 = bar;
    widgets.StatusPanel0 = position;
    widgets.StatusPanel1 = text;
}

QMenu* createPopupMenu(QWidget& window, TThemeDBGrid& grid, const std::vector<QAction*>& actions) {
    auto* menu = new QMenu(&window);
    menu->setObjectName(QStringLiteral("PopupMenu1"));
    addActionList(*menu, actions);
    QObject::connect(
        &grid, &QWidget::customContextMenuRequested, menu,
        [&grid, menu](const QPoint& pos) { menu->popup(grid.viewport()->mapToGlobal(pos)); });
    return menu;
}

void layOut(QWidget& window, const GridWindowWidgets& widgets) {
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(widgets.ToolBar1);
    layout->addWidget(widgets.Panel1);
    // Only the grid has a stretch factor, so it alone grows with the window.
    layout->addWidget(widgets.DBGrid1, 1);
    layout->addWidget(widgets.StatusBar1);
}

} // namespace

// The grid is created before the popup menu, which connects to it, and the layout comes last
// because it places every widget.
void createGridWidgets(QWidget& window, GridWindowWidgets& widgets, const GridWindowParts& parts) {
    widgets.ToolBar1 = createToolBar(window, parts.toolBar, parts.buttonSize);
    createTitlePanel(window, widgets, parts.title, parts.designFont);
    widgets.DBGrid1 = createGrid(window, *parts.table, parts.columns, *parts.doubleClick);
    createStatusBar(window, widgets);
    widgets.PopupMenu1 = createPopupMenu(window, *widgets.DBGrid1, parts.popupMenu);
    layOut(window, widgets);
}

void fitToolButtons(QToolBar& toolBar, QSize minimum) {
    QSize size = minimum;
    // First the largest size hint among the buttons, never below the minimum, then every button
    // gets that size; for example, a 60 x 40 minimum and hints of 52 x 38 and 70 x 38 give all
    // buttons 70 x 40.
    for (const QToolButton* button : toolButtons(toolBar))
        size = size.expandedTo(button->sizeHint());
    for (QToolButton* button : toolButtons(toolBar))
        button->setFixedSize(size);
}

// A larger font makes the buttons wider: the window is at least as wide as its whole tool
// bar (as far as the work area allows), so no button hides behind the bar's extension arrow.
void fitWidthToToolBar(QDialog& window, QToolBar& toolBar, const TRect& workArea) {
    int needed = toolBar.sizeHint().width();
    if (const QLayout* layout = window.layout())
        needed += layout->contentsMargins().left() + layout->contentsMargins().right();
    // A work area without positive width sets no cap; otherwise a 700-pixel tool bar on a
    // 600-pixel work area gives a minimum width of 600.
    const int available = workArea.Right - workArea.Left;
    if (available > 0)
        needed = std::min(needed, available);
    window.setMinimumWidth(needed);
    if (window.width() < needed)
        window.resize(needed, window.height());
}

void showGridWindow(QDialog& window, const GridWindowShow& show, const TRect& workArea,
                    const GridWindowWidgets& widgets) {
    TThemeDBGrid& grid = *widgets.DBGrid1;
    QLineEdit& searchBox = *widgets.Edit1;
    // At first the column with index 0 is highlighted.
    OszlopKiemeles(grid, 0, show.highlight);
    searchBox.setFont(withPointSize(searchBox.font(), show.fontSize));
    // The design size is set before restorePlacement so a stored placement can replace it; the
    // larger font comes after, and buttons and width are refitted last because their size hints
    // depend on that font.
    window.resize(show.designSize);
    restorePlacement(window, show.settingsFile, show.formName, workArea);
    window.setFont(withPointSize(window.font(), show.fontSize));
    fitToolButtons(*widgets.ToolBar1, show.buttonSize);
    fitWidthToToolBar(window, *widgets.ToolBar1, workArea);
    // The search box is 121 pixels wide, with the height its new font needs.
    searchBox.resize(121, searchBox.sizeHint().height());
    MenuBeallitas(&window);
}

void saveGridWindowPlacement(QWidget& window, const QString& settingsFile,
                             std::string_view formName) {
    try {
        // A failure to store the placement is only reported, so closing the window goes on.
        storePlacement(window, settingsFile, formName);
    } catch (const std::exception& error) {
        ProgramErrorBox(error, &window);
    }
}

void runGridCommand(QWidget& window, const std::function<void()>& command) {
    try {
        // Any std::exception from the command is shown in the error box and goes no further.
        command();
    } catch (const std::exception& error) {
        ProgramErrorBox(error, &window);
    }
}
