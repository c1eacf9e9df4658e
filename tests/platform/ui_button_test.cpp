// Buttons call component methods bound by name with at most one argument; the path-based click used by
// scripts goes through the same code as the pointer; bad bindings are refused when the scene is read.
#include <gtest/gtest.h>

#include "platform/component_registry.h"
#include "platform/ui.h"
#include "support/scene_fixture.h"

namespace {

// Tests how the bindings a button carries in scene JSON reach component methods. A receiver
// component adds a line to its calls list from each bound method, so a single list shows which
// methods ran, in what order and with what argument. The fixture registers that component and
// builds a scene with it on the root object Logic and the buttons under Canvas/Menu. Tests then
// press buttons by path through engine::ui and read the list through the receiver pointer. The
// last test builds its own scenes and expects each to be refused while it is read.
class Receiver : public engine::Component {
 public:
  std::vector<std::string> calls;
  void OnClickNone() { calls.push_back("none"); }
  void OnClickCoins(int amount) { calls.push_back("coins " + std::to_string(amount)); }
  // std::to_string prints six decimals, so four characters keep two of them for a one-digit value:
  // 1.5 gives 1.500000, recorded as "scale 1.50".
  void OnClickScale(float scale) { calls.push_back("scale " + std::to_string(scale).substr(0, 4)); }
  void OnClickFlag(bool on) { calls.push_back(on ? "flag on" : "flag off"); }
  void OnClickName(std::string name) { calls.push_back("name " + name); }
  void OnClickCloseUI(engine::GameObject* panel) {
    calls.push_back(panel ? "close " + panel->name() : "close nothing");
    if (panel) panel->SetActive(false);
  }
};

// The strings are the names that "method" entries in the scenes must match. The parameter type of
// each function decides what kind of argument its binding may carry.
void DescribeReceiver(engine::FieldTable<Receiver>& fields) {
  fields.method("OnClickNone", &Receiver::OnClickNone)
      .method("OnClickCoins", &Receiver::OnClickCoins)
      .method("OnClickScale", &Receiver::OnClickScale)
      .method("OnClickFlag", &Receiver::OnClickFlag)
      .method("OnClickName", &Receiver::OnClickName)
      .method("OnClickCloseUI", &Receiver::OnClickCloseUI);
}

// Writes the JSON of one button object. The calls text is pasted in as the elements of the onClick
// array, so it may hold several bindings with commas between them. The extra text lands right
// after the component's type, so it must be empty or start with a comma.
std::string ButtonWith(const std::string& name, const std::string& calls, const std::string& extra = "") {
  return R"({"name":")" + name + R"(","components":[{"type":"RectTransform"},{"type":"Button")" + extra +
         R"(,"onClick":[)" + calls + "]}]}";
}

class UiButtonTest : public testing_support::SceneFixture {
 protected:
  // Registered in the constructor so that the type name "Receiver" is known before a test body
  // loads a scene that uses it.
  UiButtonTest() {
    AddComponents([](engine::ComponentRegistry& registry) {
      registry.Add<Receiver>("Receiver", DescribeReceiver);
    });
  }
  // Set by Build and part of the scene loaded there, so it has to be fetched again after each new
  // Build.
  Receiver* receiver = nullptr;

  // Pastes the buttons in as children of Menu, so one named Btn is found at Canvas/Menu/Btn. Popup
  // sits beside Menu, not inside it, and stays active when Menu is hidden.
  void Build(const std::string& buttons) {
    auto roots = Load(R"({"objects":[{"name":"Logic","components":[{"type":"Receiver"}]},
        {"name":"Canvas","components":[{"type":"Canvas"}],"children":[
          {"name":"Popup","components":[{"type":"RectTransform"}]},
          {"name":"Menu","components":[{"type":"RectTransform"}],"children":[)" + buttons + "]}]}]}");
    // A fatal assertion leaves only this helper and the calling test carries on. The roots come in
    // the order of the JSON, Logic first and Canvas second.
    ASSERT_EQ(roots.size(), 2u);
    receiver = roots[0]->GetComponent<Receiver>();
  }
};

// The argument's JSON type has to fit the method's parameter. The last two rows leave something
// out: without a component the method is looked up by name on the target, and without an argument
// an int parameter receives 0.
TEST_F(UiButtonTest, ClickCallsTheBoundMethodWithItsArgument) {
  struct Case {
    const char* binding;
    const char* call;
  } cases[] = {
      {R"({"target":"Logic","component":"Receiver","method":"OnClickNone"})", "none"},
      {R"({"target":"Logic","component":"Receiver","method":"OnClickCoins","argument":500})", "coins 500"},
      {R"({"target":"Logic","component":"Receiver","method":"OnClickScale","argument":1.5})", "scale 1.50"},
      {R"({"target":"Logic","component":"Receiver","method":"OnClickFlag","argument":true})", "flag on"},
      {R"({"target":"Logic","component":"Receiver","method":"OnClickName","argument":"Rider2"})", "name Rider2"},
      {R"({"target":"Logic","component":"Receiver","method":"OnClickCloseUI","object":"Canvas/Popup"})", "close Popup"},
      {R"({"target":"Logic","method":"OnClickCoins","argument":7})", "coins 7"},  // the component that has it
      {R"({"target":"Logic","component":"Receiver","method":"OnClickCoins"})", "coins 0"},  // no argument given
  };
  for (const auto& c : cases) {
    Build(ButtonWith("Btn", c.binding));
    ASSERT_NE(receiver, nullptr);
    std::string why;
    EXPECT_TRUE(engine::ui::Click("Canvas/Menu/Btn", &why)) << why;
    // Comparing the whole list also proves that the method ran once and that nothing else was
    // called.
    EXPECT_EQ(receiver->calls, std::vector<std::string>{c.call}) << c.binding;
    // The rows reuse the same object names, so the old scene has to go before the next Build, or
    // the path could lead to the previous button.
    world().UnloadScene(world().activeScene().handle);
  }
}

TEST_F(UiButtonTest, HandlersRunInOrderAndCodeListenersAfterThem) {
  Build(ButtonWith("Btn", R"({"target":"Logic","method":"OnClickCoins","argument":1},
                             {"target":"Logic","method":"OnClickCoins","argument":2})"));
  auto* button = world().Find("Canvas/Menu/Btn")->GetComponent<engine::Button>();
  button->AddListener([this] { receiver->calls.push_back("listener"); });
  engine::ui::Click("Canvas/Menu/Btn");
  EXPECT_EQ(receiver->calls, (std::vector<std::string>{"coins 1", "coins 2", "listener"}));
}

// The copy must own its onClick entries: setting its argument to 2 may not change the 1 held by
// the original.
TEST_F(UiButtonTest, ACloneOfAButtonKeepsItsBindingAndArgument) {
  // Level buttons are cloned from one and given their own argument.
  Build(ButtonWith("Level", R"({"target":"Logic","method":"OnClickCoins","argument":1})"));
  engine::GameObject& original = *world().Find("Canvas/Menu/Level");
  // Passing the original's own parent puts the copy under Menu too, which is why it answers to
  // Canvas/Menu/Level2 once renamed.
  engine::GameObject* copy = engine::Instantiate(original, &original.transform().parent()->gameObject().transform());
  ASSERT_NE(copy, nullptr);
  copy->setName("Level2");
  copy->GetComponent<engine::Button>()->onClick[0].argument = 2;
  EXPECT_TRUE(engine::ui::Click("Canvas/Menu/Level2"));
  EXPECT_TRUE(engine::ui::Click("Canvas/Menu/Level"));
  EXPECT_EQ(receiver->calls, (std::vector<std::string>{"coins 2", "coins 1"}));
}

TEST_F(UiButtonTest, HiddenOrNonInteractableButtonsDoNothing) {
  Build(ButtonWith("Off", R"({"target":"Logic","method":"OnClickNone"})", R"(,"interactable":false)") + "," +
        ButtonWith("On", R"({"target":"Logic","method":"OnClickNone"})"));
  std::string why;
  EXPECT_FALSE(engine::ui::Click("Canvas/Menu/Off", &why));
  EXPECT_NE(why.find("not interactable"), std::string::npos) << why;
  // Only the parent is switched off. The button's own flag is untouched, yet it no longer counts
  // as active.
  world().Find("Canvas/Menu")->SetActive(false);
  EXPECT_FALSE(engine::ui::Click("Canvas/Menu/On", &why));
  EXPECT_NE(why.find("no active object"), std::string::npos) << why;
  // Popup is still active here, so this refusal is about the missing Button and not about
  // visibility.
  EXPECT_FALSE(engine::ui::Click("Canvas/Popup", &why));
  EXPECT_NE(why.find("has no Button"), std::string::npos) << why;
  EXPECT_TRUE(receiver->calls.empty());
}

// The text "many" cannot become an int. The click itself still counts as done and returns true,
// while the failed handler leaves a log line naming its method.
TEST_F(UiButtonTest, AnArgumentThatDoesNotFitIsLoggedNotThrown) {
  Build(ButtonWith("Btn", R"({"target":"Logic","method":"OnClickCoins","argument":"many"},
                             {"target":"Logic","method":"OnClickNone"})"));
  EXPECT_TRUE(engine::ui::Click("Canvas/Menu/Btn"));
  EXPECT_EQ(receiver->calls, std::vector<std::string>{"none"}) << "the next handler still runs";
  ASSERT_FALSE(device().logLines.empty());
  EXPECT_NE(device().logLines.back().find("OnClickCoins"), std::string::npos);
}

// The scene text is written out here because ButtonWith fills only onClick, while holding uses the
// separate onDown and onUp lists.
TEST_F(UiButtonTest, HoldControlsHearDownAndUpAndALetGoWhenSwitchedOff) {
  Build(R"({"name":"Gas","components":[{"type":"Button",
      "onDown":[{"target":"Logic","method":"OnClickScale","argument":1}],
      "onUp":[{"target":"Logic","method":"OnClickScale","argument":0}]}]})");
  EXPECT_TRUE(engine::ui::PointerDown("Canvas/Menu/Gas"));
  EXPECT_FALSE(engine::ui::PointerDown("Canvas/Menu/Gas")) << "held already";
  EXPECT_TRUE(engine::ui::PointerUp("Canvas/Menu/Gas"));
  EXPECT_FALSE(engine::ui::PointerUp("Canvas/Menu/Gas")) << "not held";
  engine::ui::PointerDown("Canvas/Menu/Gas");
  world().Find("Canvas/Menu")->SetActive(false);  // the controls are hidden at the finish while held
  // The second and the refused fourth call add nothing, so the list holds one down and one up from
  // the first hold. The last "scale 0.00" comes without any PointerUp, from hiding the parent
  // while the button was held.
  EXPECT_EQ(receiver->calls, (std::vector<std::string>{"scale 1.00", "scale 0.00", "scale 1.00", "scale 0.00"}));
}

TEST_F(UiButtonTest, BadBindingsRefuseTheSceneNamingTheProblem) {
  struct Case {
    const char* binding;
    const char* message;
  } cases[] = {
      {R"({"target":"Logic","component":"Nobody","method":"OnClickNone"})", "no component type 'Nobody'"},
      {R"({"target":"Logic","component":"Receiver","method":"OnClickNobody"})", "has no method 'OnClickNobody'"},
      {R"({"target":"Logic","method":"OnClickNobody"})", "no component type has a method"},
      {R"({"component":"Receiver","method":"OnClickNone"})", "needs a \"target\""},
      {R"({"target":"Logic","component":"Receiver"})", "needs a \"method\""},
      {R"({"target":"Logic","method":"OnClickCloseUI","argument":1,"object":"Canvas/Popup"})", "not both"},
      {R"({"target":"Missing","method":"OnClickNone"})", "no object at 'Missing'"},
  };
  for (const auto& c : cases) {
    // Each row gets a scene of its own, so whatever was built before the refusal can be unloaded
    // with it.
    int scene = world().CreateScene("Bad", -1);
    std::string text = R"({"objects":[{"name":"Logic","components":[{"type":"Receiver"}]},)" +
                       ButtonWith("Btn", c.binding) + "]}";
    try {
      engine::BuildSceneObjects(world(), engine::Json::parse(text), scene, "Bad.json");
      // Records a failure without leaving the loop, so the remaining bindings are still tried.
      ADD_FAILURE() << "accepted " << c.binding;
    } catch (const engine::DataError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find("onClick"), std::string::npos) << e.what();
    }
    world().UnloadScene(scene);
  }
}

}  // namespace
