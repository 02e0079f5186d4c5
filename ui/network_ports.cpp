// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/network_ports.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>

#include "link/network_port.h"
#include "ui/command_tabs.h"

namespace rfreg::ui {
namespace {

constexpr char kKey[] = "networkPorts";

// Linear scan by exact name. Each place that appends to `ports` checks it first, so a name that is
// both remembered and already listed shows once.
bool Listed(const std::vector<PortInfo>& ports, const std::string& name) {
  return std::any_of(ports.begin(), ports.end(),
                     [&name](const PortInfo& p) { return p.name == name; });
}

}  // namespace

// Trims first, so surrounding spaces are allowed. A name that IsNetworkPortName rejects gets the
// form message. One it accepts but ParseNetworkPort rejects gets the host-and-port message.
QString NetworkPortProblem(const QString& name) {
  const std::string text = name.trimmed().toStdString();
  if (!IsNetworkPortName(text)) return "Give tcp://HOST:PORT or rfc2217://HOST:PORT.";
  if (!ParseNetworkPort(text)) return "Give a host and a port from 1 to 65535.";
  return "";
}

QStringList NetworkPorts::Names() const {
  return settings_.value(kKey).toStringList();
}

bool NetworkPorts::Add(const QString& name, QString* why) {
  const QString problem = NetworkPortProblem(name);
  if (!problem.isEmpty()) {
    *why = problem;
    return false;
  }
  QStringList names = Names();
  if (!names.contains(name.trimmed())) names.append(name.trimmed());
  Store(names);
  return true;
}

// Matches the exact string, untrimmed. Removing a name that is not there still stores the list.
void NetworkPorts::Remove(const QString& name) {
  QStringList names = Names();
  names.removeAll(name);
  Store(names);
}

void NetworkPorts::Store(const QStringList& names) {
  settings_.setValue(kKey, names);
  // Writes the change to permanent storage at once, rather than leaving it for later.
  settings_.sync();
}

NetworkPortDialog::NetworkPortDialog(QWidget* parent) : QDialog(parent) {
  setObjectName("NetworkPortDialog");
  setWindowTitle("Add network port");
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel("Port served over the network (ser2net):", this));
  edit_ = new QLineEdit(this);
  edit_->setObjectName("Text_NetworkPort");
  edit_->setPlaceholderText("tcp://HOST:PORT or rfc2217://HOST:PORT");
  layout->addWidget(edit_);
  problem_ = new QLabel(this);
  problem_->setObjectName("lbl_NetworkPortProblem");
  layout->addWidget(problem_);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  ok_ = buttons->button(QDialogButtonBox::Ok);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(edit_, &QLineEdit::textChanged, this, [this] { Check(); });
  // Runs once on an empty field, so OK starts disabled and no problem is shown.
  Check();
}

QString NetworkPortDialog::Name() const {
  return edit_->text().trimmed();
}

void NetworkPortDialog::Check() {
  // Nothing typed yet is no mistake to point out.
  const QString problem = Name().isEmpty() ? QString() : NetworkPortProblem(Name());
  problem_->setText(problem);
  // An empty field shows no message but still keeps OK disabled.
  ok_->setEnabled(!Name().isEmpty() && problem.isEmpty());
}

void AttachNetworkPorts(CommandTabs& tabs, std::vector<PortInfo>& ports,
                        const std::function<void()>& refill) {
  // Shared so the button lambdas keep the same QSettings alive as long as they exist. `tabs` and
  // `ports` are captured by reference, so they must outlive the buttons.
  auto settings = std::make_shared<QSettings>();
  // Remembered names go after the ports already listed, with an empty second field.
  for (const QString& name : NetworkPorts(*settings).Names()) {
    if (!Listed(ports, name.toStdString())) ports.push_back({name.toStdString(), ""});
  }
  refill();

  QComboBox* list = tabs.PortList();
  auto* add = new QPushButton("Add network port…", list->parentWidget());
  add->setObjectName("Cmd_AddNetworkPort");
  auto* remove = new QPushButton("Remove", list->parentWidget());
  remove->setObjectName("Cmd_RemoveNetworkPort");
  // The two buttons sit at positions 2 and 3 of the port row.
  tabs.PortRow()->insertWidget(2, add);
  tabs.PortRow()->insertWidget(3, remove);

  // Only a port added here can be removed; the system's ports come and go by themselves.
  const auto selected = [list] { return list->currentData().toString(); };
  const auto renderRemove = [remove, selected, settings] {
    remove->setEnabled(NetworkPorts(*settings).Contains(selected()));
  };
  // Rechecked on every change of the chosen item, and once now for the starting state.
  QObject::connect(list, &QComboBox::currentIndexChanged, remove, renderRemove);
  renderRemove();

  QObject::connect(add, &QPushButton::clicked, add, [&tabs, &ports, refill, settings] {
    NetworkPortDialog dialog(&tabs);
    if (dialog.exec() != QDialog::Accepted) return;
    QString why;
    // A name Add rejects leaves `ports` and the list unchanged; `why` is dropped.
    if (!NetworkPorts(*settings).Add(dialog.Name(), &why)) return;
    // Uses the same trimmed form that Add stored.
    const std::string name = dialog.Name().toStdString();
    if (!Listed(ports, name)) ports.push_back({name, ""});
    // The list keeps showing the board in use: commands go there, not to the new port.
    refill();
  });
  QObject::connect(remove, &QPushButton::clicked, remove, [&ports, refill, settings, selected] {
    const QString name = selected();
    NetworkPorts(*settings).Remove(name);
    // Drops every entry with that name from `ports` before the list is shown again.
    std::erase_if(ports, [&name](const PortInfo& p) { return p.name == name.toStdString(); });
    refill();
  });
}

}  // namespace rfreg::ui
