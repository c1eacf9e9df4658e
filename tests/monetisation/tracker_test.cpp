// Records become events: field order kept, "NONE" and absent values left out, nothing before the record
// path opens; the predefined names.
#include <gtest/gtest.h>

#include "monetisation/services_fixture.h"
#include "monetisation/tracker.h"

namespace {

// Each test starts the services without the ad network, hands records, user properties or a
// predefined name to Tracker's static calls, and then reads what arrived in the recording
// analytics client. A launch by itself adds no event here, so the tests can index the recorded
// list from 0. Whatever decides how a launch turns out, such as a dependency status, has to be set
// before Launch. The last test needs no engine and checks the enum against its name table.
class TrackerTest : public testing_support::ServicesFixture {};

std::vector<std::string> Names(const engine::AnalyticsEvent& e) {
  std::vector<std::string> out;
  // std::get throws when a parameter holds anything but a string, so comparing through this helper
  // also checks that record fields are sent as text.
  for (const auto& [n, v] : e.parameters) out.push_back(n + "=" + std::get<std::string>(v));
  return out;
}

TEST_F(TrackerTest, RecordsKeepTheirFieldOrderAndLeaveOutNone) {
  Launch(false);
  Feature_AD_STATUS failed;
  failed.action_name = Feature_AD_STATUS::ACTION_NAME::_force_ads;
  failed.status_Ad_position = "Pause";
  failed.status_result = Feature_AD_STATUS::STATUS_RESULT::_fail;
  failed.status_internet = Feature_AD_STATUS::STATUS_INTERNET::_yes;
  // A copy, so the second event differs from the first only in the two fields set to NONE; both
  // must vanish without moving action_name and status_result out of order.
  Feature_AD_STATUS noPosition = failed;
  noPosition.status_Ad_position = "NONE";
  noPosition.status_internet = Feature_AD_STATUS::STATUS_INTERNET::NONE;
  Feature_LEVEL_STATUS level;
  level.action_name = Feature_LEVEL_STATUS::ACTION_NAME::_finish;
  level.level = "7";
  Tracker::LogEvent(failed);
  Tracker::LogEvent(noPosition);
  Tracker::LogEvent(level);
  // A record with no field set is still sent: the event has its name and an empty parameter list.
  Tracker::LogEvent(Feature_AD_IMPRESSION_IRON{});
  // An assertion that ends the test, because the lines below index events 0 to 3.
  ASSERT_EQ(analytics->events.size(), 4u);
  EXPECT_EQ(analytics->events[0].name, "ad_status");
  EXPECT_EQ(Names(analytics->events[0]), (std::vector<std::string>{"action_name=_force_ads", "status_Ad_position=Pause",
                                                                    "status_result=_fail", "status_internet=_yes"}));
  EXPECT_EQ(Names(analytics->events[1]), (std::vector<std::string>{"action_name=_force_ads", "status_result=_fail"}));
  EXPECT_EQ(analytics->events[2].name, "level_status");
  EXPECT_EQ(Names(analytics->events[2]), (std::vector<std::string>{"action_name=_finish", "level=7"}));
  EXPECT_EQ(analytics->events[3].name, "ad_impression_iron");
  EXPECT_TRUE(analytics->events[3].parameters.empty());
}

TEST_F(TrackerTest, TheRecordPathIsClosedUntilItsCheckSaysAvailable) {
  analytics->dependencyStatus = engine::DependencyStatus::UnavailableUpdating;
  Launch(false);
  Feature_AD_STATUS record;
  record.status_result = Feature_AD_STATUS::STATUS_RESULT::_succeed;
  Tracker::LogEvent(record);
  Tracker::SetUserProperties({USER_PROPERTIES_TYPE::time_play, "3600"});
  Tracker::LogEventML(ML_EVENT_TYPE::fullads_3);
  EXPECT_EQ(Events(), std::vector<std::string>{"fullads_3"}) << "predefined names look at no flag";
  EXPECT_TRUE(analytics->userProperties.empty());
  Step(1);  // the failure's lines come through the main thread's queue
  EXPECT_TRUE(Logged("Analytics dependency check failed"));
}

TEST_F(TrackerTest, UserPropertiesAreNamedByTheirMember) {
  Launch(false);
  Tracker::SetUserProperties({USER_PROPERTIES_TYPE::time_play, "3600"});
  // Indexing a missing key yields an empty string, so an unset property fails the comparison
  // instead of ending the test.
  EXPECT_EQ(analytics->userProperties["time_play"], "3600");
  EXPECT_EQ(analytics->userId, device().DeviceId());
}

TEST(MlEventTypeTest, FortyNamesInTheirOrder) {
  const std::vector<std::string> expected = {
      "fs3_force_ad_success_8_s1", "fs3_level_up_8_s1", "fs3_level_up_11_s1", "fs3_force_ad_success_8",
      "fs3_level_up_8", "fs3_level_up_11", "session_1", "session_3", "session_5", "session_7", "session_9",
      "session_11", "level_complete_1", "level_complete_2", "level_complete_3", "level_complete_4",
      "level_complete_5", "level_complete_6", "level_complete_7", "level_complete_8", "level_complete_9",
      "level_complete_10", "fullads_3", "fullads_5", "fullads_7", "fullads_9", "fullads_11", "rewardads_1",
      "rewardads_3", "level_complete_12_s1", "level_complete_13_s1", "level_complete_14_s1", "level_complete_16_d0",
      "level_complete_17_d0", "level_complete_18_d0", "fullads_4_d0", "fullads_5_d0", "fullads_6_d0",
      "rewardads_1_d0", "rewardads_2_d0"};
  // The sizes must agree before the loop, which casts every index below expected.size() to the
  // enum and so relies on members numbered from 0 without gaps.
  ASSERT_EQ(expected.size(), kMlEventTypeCount);
  for (size_t i = 0; i < expected.size(); ++i)
    EXPECT_EQ(MlEventTypeName(static_cast<ML_EVENT_TYPE>(i)), expected[i]) << i;
  // Pins a member to its number: six fs3 names and six session names take 0 to 11,
  // level_complete_1 is 12, so level_complete_10 is 12 + 9 = 21. The loop alone would miss members
  // swapped without their names.
  EXPECT_EQ(static_cast<int>(ML_EVENT_TYPE::level_complete_10), 21);
}

}  // namespace
