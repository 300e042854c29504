#include "platform/core/Port.h"

#include <algorithm>

#include "platform/core/Assert.h"

namespace rb {

namespace {
// Function-local, so it exists before the first port of any translation unit registers and
// outlives the last one.
std::vector<PortBase*>& registry() {
  static std::vector<PortBase*> ports;
  return ports;
}
}  // namespace

// ---- the handle --------------------------------------------------------------------------------

PortPlug::PortPlug(PortPlug&& other) noexcept : port_(std::exchange(other.port_, nullptr)) {
  if (port_) port_->plug_ = this;
}

PortPlug& PortPlug::operator=(PortPlug&& other) noexcept {
  if (this != &other) {
    unplug();
    port_ = std::exchange(other.port_, nullptr);
    if (port_) port_->plug_ = this;
  }
  return *this;
}

void PortPlug::unplug() {
  if (PortBase* port = std::exchange(port_, nullptr)) port->detach();
}

// ---- the port ----------------------------------------------------------------------------------

PortBase::PortBase(std::string_view name, PortKind kind, PortNeed need) : name_(name), kind_(kind), need_(need) {
  registry().push_back(this);
}

PortBase::~PortBase() {
  // A handle that outlives its port (a port that was a member of a destroyed object) goes inert.
  if (plug_) plug_->port_ = nullptr;
  std::erase(registry(), this);
}

bool PortBase::acceptsPlug(bool hasTarget) const {
  return RB_VERIFY_MSG(hasTarget, "port '", name_, "' plugged with nothing") &&
         RB_VERIFY_MSG(!plug_, "port '", name_, "' is already plugged; unplug it (drop its handle) first");
}

PortPlug PortBase::attach() {
  PortPlug plug(this);
  plug_ = &plug;  // the returned handle is moved out, which points plug_ at its new place
  reportedEmpty_ = false;
  return plug;
}

void PortBase::detach() {
  plug_ = nullptr;
  clearTarget();
}

void PortBase::reportEmpty() const {
  if (assertion::kChecked)
    assertion::fail("plugged()", __FILE__, __LINE__, "required port '" + name_ + "' called while empty");
  if (reportedEmpty_) return;
  reportedEmpty_ = true;
  log::error("required port '", name_, "' called while empty: nothing plugged it (see the wiring room in src/app)");
}

std::vector<PortInfo> PortBase::All() {
  std::vector<PortInfo> out;
  for (const PortBase* p : registry()) out.push_back({p->name_, p->kind_, p->need_, p->plugged()});
  std::sort(out.begin(), out.end(), [](const PortInfo& a, const PortInfo& b) { return a.name < b.name; });
  return out;
}

std::vector<std::string> PortBase::EmptyRequired() {
  std::vector<std::string> out;
  for (const PortInfo& p : All())
    if (p.need == PortNeed::Required && !p.plugged) out.push_back(p.name);
  return out;
}

}  // namespace rb
