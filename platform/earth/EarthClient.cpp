#include "platform/earth/EarthClient.h"

namespace earth {

EarthClient::EarthClient() = default;
EarthClient::~EarthClient() = default;
int EarthClient::IsInitialized() const { return mReady ? 1 : 0; }
QWidget* EarthClient::GetRenderHwnd() const { return nullptr; }
bool EarthClient::WaitReady(int) { return false; }
bool EarthClient::WaitShown(int) { return false; }
int EarthClient::RefusedRequests() { return 0; }
void EarthClient::ShowDocument(const std::shared_ptr<FeatureGE>&, const QString&, const QString&) {}
void EarthClient::ShowVisibility(const FeatureGE&) {}
void EarthClient::ShowCamera(const CameraInfoGE&, double) {}
bool EarthClient::ShowScreenShot(const QString&, int) { return false; }
void EarthClient::OnPageReady(bool, const QString&) {}
void EarthClient::UseFlatMap(const QString&) {}
void EarthClient::Run(const QString&) {}

std::unique_ptr<ApplicationGE> CreateEarthClient() { return std::make_unique<ApplicationGE>(); }

}  // namespace earth
