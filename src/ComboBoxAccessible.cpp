#include "ComboBoxAccessible.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QLineEdit>

namespace {

// Marks a box whose list already follows its choice.
const char *const FollowsChoice = "sifterraListFollowsChoice";

// A screen reader reads what a box shows from the item selected in its list, or from its
// description; Qt marks the item only while the list is open and gives no description. So the
// list's selection follows the box's choice, and a change of it is announced as a change of
// the description.
void FollowChoice(QComboBox *box)
{
    if (box->property(FollowsChoice).toBool())
        return;
    box->setProperty(FollowsChoice, true);
    const auto select = [box] {
        QItemSelectionModel *selection = box->view()->selectionModel();
        const QModelIndex chosen = box->model()->index(box->currentIndex(), box->modelColumn(),
                                                       box->rootModelIndex());
        if (!selection || selection->currentIndex() == chosen)
            return;
        if (chosen.isValid())
            selection->setCurrentIndex(chosen, QItemSelectionModel::ClearAndSelect);
        else
            selection->clear();
    };
    select();
    QObject::connect(box, &QComboBox::currentIndexChanged, box, select);
    QObject::connect(box, &QComboBox::currentTextChanged, box, [box] {
        QAccessibleEvent changed(box, QAccessible::DescriptionChanged);
        QAccessible::updateAccessibility(&changed);
    });
}

class ComboBoxAccessible : public QAccessibleWidget
{
public:
    explicit ComboBoxAccessible(QComboBox *box)
        : QAccessibleWidget(box, QAccessible::ComboBox)
    {
        FollowChoice(box);
    }

    QComboBox *Box() const { return static_cast<QComboBox *>(widget()); }

    // The drop-down list, then the text field of an editable box.
    int childCount() const override { return Box()->isEditable() ? 2 : 1; }

    QAccessibleInterface *child(int index) const override
    {
        if (index == 0)
            return QAccessible::queryAccessibleInterface(Box()->view());
        if (index == 1 && Box()->isEditable())
            return QAccessible::queryAccessibleInterface(Box()->lineEdit());
        return nullptr;
    }

    int indexOfChild(const QAccessibleInterface *child) const override
    {
        if (!child)
            return -1;
        if (child->object() == Box()->view())
            return 0;
        if (Box()->isEditable() && child->object() == Box()->lineEdit())
            return 1;
        return -1;
    }

    QString text(QAccessible::Text t) const override
    {
        const QString value = Box()->isEditable() ? Box()->lineEdit()->text() : Box()->currentText();
        if (t == QAccessible::Name && !widget()->accessibleName().isEmpty())
            return widget()->accessibleName();
        if (t == QAccessible::Name || t == QAccessible::Value)
            return value;
        // Under its own name, the box tells what it shows by its description.
        if (t == QAccessible::Description && widget()->accessibleDescription().isEmpty())
            return value;
        return QAccessibleWidget::text(t);
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.expandable = true;
        s.expanded = Box()->view()->isVisible();
        s.collapsed = !s.expanded;
        s.editable = Box()->isEditable();
        return s;
    }

    QStringList actionNames() const override
    {
        return {showMenuAction(), pressAction()};
    }

    void doAction(const QString &action) override
    {
        if (action == showMenuAction() || action == pressAction())
            Box()->showPopup();
    }
};

QAccessibleInterface *ComboBoxFactory(const QString &className, QObject *object)
{
    // Every combo box: a box may get its name after Qt first asked for its interface.
    auto *box = qobject_cast<QComboBox *>(object);
    if (className == QLatin1String("QComboBox") && box)
        return new ComboBoxAccessible(box);
    return nullptr;
}

} // namespace

void InstallComboBoxAccessible()
{
    static const bool installed = [] {
        QAccessible::installFactory(ComboBoxFactory);
        return true;
    }();
    Q_UNUSED(installed);
}
