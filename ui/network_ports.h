// SPDX-License-Identifier: GPL-3.0-or-later
// Ports served over the network that the user added beside the port list ("Add
// network port…"): remembered between runs, removable, tried by Auto Scan after
// the local ports.
#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>
#include <functional>
#include <string>
#include <vector>

#include "link/ports.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QSettings;

namespace rfreg::ui {

class CommandTabs;

// The remembered names in `settings` under "networkPorts".
class NetworkPorts {
 public:
  explicit NetworkPorts(QSettings& settings) : settings_(settings) {}

  QStringList Names() const;
  // Adds a well-formed tcp:// or rfc2217:// name; otherwise `why` says what is wrong.
  // A name already there is not added twice.
  bool Add(const QString& name, QString* why);
  void Remove(const QString& name);
  bool Contains(const QString& name) const { return Names().contains(name); }

 private:
  void Store(const QStringList& names);
  QSettings& settings_;
};

// Why `name` is no network port name; "" when it is one.
QString NetworkPortProblem(const QString& name);

// Asks for one name; OK only while the name is well formed.
class NetworkPortDialog : public QDialog {
 public:
  explicit NetworkPortDialog(QWidget* parent);
  QString Name() const;
  QLineEdit* Edit() const { return edit_; }
  QPushButton* OkButton() const { return ok_; }
  QLabel* Problem() const { return problem_; }

 private:
  void Check();
  QLineEdit* edit_ = nullptr;
  QLabel* problem_ = nullptr;
  QPushButton* ok_ = nullptr;
};

// Puts "Add network port…" and "Remove" beside the port list of `tabs`, adds the
// remembered names to `ports` and keeps them in step; `refill` shows `ports` again,
// with the port in use still chosen.
void AttachNetworkPorts(CommandTabs& tabs, std::vector<PortInfo>& ports,
                        const std::function<void()>& refill);

}  // namespace rfreg::ui
