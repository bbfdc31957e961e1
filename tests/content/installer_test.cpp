// The first-run installation through real packages in temp folders: main app and sub-apps,
// plain, scrambled (iOS) and inside an APK (Android), and the damaged packages that must be
// reported instead of half-installed.
#include <gtest/gtest.h>

#include <filesystem>

#include "config/app_const.h"
#include "config/player_prefs.h"
#include "content/content_layout.h"
#include "content/obfuscator.h"
#include "engine/io/preferences.h"
#include "engine/io/worker_pool.h"
#include "tests/content/content_fixture.h"
#include "tests/support/held_pool_slots.h"

namespace sprout {
namespace {

namespace fs = std::filesystem;
using engine::RuntimePlatform;
using test::AppPackages;
using test::read_text_or;
using test::sample_list;
using test::sample_packages;
using test::write_text;
using test::write_zip;

class InstallerTest : public test::ContentTest {
 protected:
  void package_main(const std::string& tag) {
    main_ = sample_packages(MAINAPP, tag);
    main_list_ = sample_list(main_);
    package_app(MAINAPP, main_, main_list_);
  }
  bool install_main() {
    host().installer.InitGame();
    return run_until_io([&] { return host().count("complete:mainapp") > 0; });
  }
  bool install_subs() {
    host().installer.InitSubApp();
    return run_until_io([&] { return host().count("complete:AllSubApp") > 0; });
  }
  void expect_no_packages_left(const std::string& app) {
    for (const auto& name : package_names(app)) {
      EXPECT_FALSE(fs::exists(data(name))) << name;
      EXPECT_FALSE(fs::exists(data(name + Zel::Obfuscator::encoded_file_suffix))) << name;
    }
  }
  AppPackages main_;
  std::string main_list_;
};

// Catches a first run that misses a package, leaves package files behind, does not install the
// list or store the version, or reports anything but one completion.
TEST_F(InstallerTest, FirstRunInstallsTheMainApp) {
  package_main("v1");
  ASSERT_TRUE(AppConst::SetConfig(R"({"resVersion":3})"));
  ASSERT_TRUE(install_main());

  EXPECT_EQ(read_text_or(data("mainapp/lua/main.lua")), "-- v1 main\n");
  EXPECT_EQ(read_text_or(data("mainapp/mainapp_comm.bundle")), "bundle v1");
  EXPECT_EQ(read_text_or(data("mainapp/ui/page.bundle")), "page v1");
  EXPECT_EQ(read_text_or(data("mainappraw/sound.ogg")), "ogg v1");
  EXPECT_EQ(read_text_or(data("mainapp.txt")), main_list_);
  expect_no_packages_left(MAINAPP);
  EXPECT_EQ(host().events, std::vector<std::string>{"complete:mainapp"});
  // Packages are copied in this order, each from the package assets folder.
  int lua = log_->find("CopyFile: " + assets("lua.zip"));
  int bundles = log_->find("CopyFile: " + assets("mainapp.zip"));
  int raw = log_->find("CopyFile: " + assets("mainappraw.zip"));
  EXPECT_TRUE(lua >= 0 && lua < bundles && bundles < raw);

  // The stored version reached the disk, not only memory.
  restart_engine();
  EXPECT_EQ(player_prefs().get_int(kMiniVersionKey, 0), 3);
}

// Catches a second start that copies again (or touches installed files) when nothing changed,
// or that reports completion only in a later frame.
TEST_F(InstallerTest, SecondStartWithTheSameVersionInstallsNothing) {
  package_main("v1");
  ASSERT_TRUE(AppConst::SetConfig(R"({"resVersion":3})"));
  ASSERT_TRUE(install_main());

  play(RuntimePlatform::Desktop);
  write_text(data("mainapp/mainapp_comm.bundle"), "updated since");
  log_->clear();
  host().installer.InitGame();
  EXPECT_EQ(host().events, std::vector<std::string>{"complete:mainapp"});  // at once
  run_frames(20);
  EXPECT_EQ(host().events.size(), 1u);
  EXPECT_FALSE(log_->contains("CopyFile: "));
  EXPECT_EQ(read_text_or(data("mainapp/mainapp_comm.bundle")), "updated since");
}

// Catches a version change that is not noticed, or a re-installation that wipes files the
// packages do not carry instead of only replacing the ones they do.
TEST_F(InstallerTest, ResVersionChangeReinstallsOverExistingContent) {
  package_main("v1");
  ASSERT_TRUE(AppConst::SetConfig(R"({"resVersion":3})"));
  ASSERT_TRUE(install_main());
  write_text(data("mainapp/downloaded_later.bundle"), "from the server");

  play(RuntimePlatform::Desktop);
  package_main("v2");
  ASSERT_TRUE(AppConst::SetConfig(R"({"resVersion":4})"));
  ASSERT_TRUE(install_main());
  EXPECT_EQ(read_text_or(data("mainapp/mainapp_comm.bundle")), "bundle v2");
  EXPECT_EQ(read_text_or(data("mainappraw/sound.ogg")), "ogg v2");
  EXPECT_EQ(read_text_or(data("mainapp/downloaded_later.bundle")), "from the server");
  EXPECT_EQ(player_prefs().get_int(kMiniVersionKey, 0), 4);
  // A missing installed list alone also re-installs, even with the version unchanged.
  fs::remove(data("mainapp.txt"));
  write_text(data("mainappraw/sound.ogg"), "damaged");
  play(RuntimePlatform::Desktop);
  ASSERT_TRUE(install_main());
  EXPECT_EQ(read_text_or(data("mainappraw/sound.ogg")), "ogg v2");
}

// Catches scrambled iOS packages that are not unscrambled with the configured key, or that
// leave the scrambled or the plain package behind in the data folder.
TEST_F(InstallerTest, IosUnscramblesPackagesShippedScrambled) {
  play(RuntimePlatform::IPhonePlayer);
  const uint8_t saved_key = Zel::Obfuscator::encode_key();
  Zel::Obfuscator::set_encode_key(0xA7);
  package_main("ios");
  // Two packages ship only scrambled, the third plain.
  ASSERT_TRUE(Zel::Obfuscator::EncodeFile(assets("lua.zip")));
  ASSERT_TRUE(Zel::Obfuscator::EncodeFile(assets("mainapp.zip")));
  ASSERT_FALSE(fs::exists(assets("lua.zip")));
  ASSERT_TRUE(install_main());
  Zel::Obfuscator::set_encode_key(saved_key);

  EXPECT_EQ(host().events, std::vector<std::string>{"complete:mainapp"});
  EXPECT_EQ(read_text_or(data("mainapp/lua/main.lua")), "-- ios main\n");
  EXPECT_EQ(read_text_or(data("mainapp/mainapp_comm.bundle")), "bundle ios");
  EXPECT_EQ(read_text_or(data("mainappraw/sound.ogg")), "ogg ios");
  expect_no_packages_left(MAINAPP);
  EXPECT_TRUE(log_->contains("####CopyEncodedFile: " + assets("lua.zip|gogogo")));
  EXPECT_TRUE(log_->contains("####encodedFilename: mainapp.zip|gogogo"));
  EXPECT_TRUE(log_->contains("####will decode file: " + data("lua.zip|gogogo")));
  EXPECT_FALSE(log_->contains("####CopyEncodedFile: " + assets("mainappraw.zip|gogogo")));
}

// Catches a scrambled package taken for a real one off iOS: elsewhere only plain packages
// count, so a build with only scrambled ones reports the missing package.
TEST_F(InstallerTest, ScrambledPackagesAreIgnoredOffIos) {
  package_main("desk");
  ASSERT_TRUE(Zel::Obfuscator::EncodeFile(assets("lua.zip")));
  ASSERT_TRUE(install_main());
  EXPECT_EQ(host().events, (std::vector<std::string>{"fail:mainapp", "complete:mainapp"}));
  EXPECT_FALSE(fs::exists(data("mainapp/lua/main.lua")));
  EXPECT_EQ(read_text_or(data("mainapp/mainapp_comm.bundle")), "bundle desk");
}

// Catches Android reads that do not go through the APK URL, and a failed copy out of the APK
// that leaves a destination file behind.
TEST_F(InstallerTest, AndroidInstallsFromInsideTheApk) {
  AppPackages main = sample_packages(MAINAPP, "apk");
  AppPackages sub = sample_packages("sub1", "apk");
  test::TempDir build;
  auto zip_bytes = [&](const std::vector<test::ZipEntry>& entries) {
    write_zip(build / "tmp.zip", entries);
    return read_text_or(build / "tmp.zip");
  };
  std::vector<test::ZipEntry> apk = {
      {"assets", "", true},
      {"assets/config.json", R"({"resVersion":2,"androidLocalPro":"sub1","iosLocalPro":"never"})"},
      {"assets/mainapp.txt", sample_list(main)},
      {"assets/lua.zip", zip_bytes(main.lua)},
      {"assets/mainapp.zip", zip_bytes(main.bundles)},
      {"assets/mainappraw.zip", zip_bytes(main.raw)},
      {"assets/sub1.txt", sample_list(sub)},
      {"assets/sub1lua.zip", zip_bytes(sub.lua)},
      {"assets/sub1.zip", zip_bytes(sub.bundles)},
      {"assets/sub1raw.zip", zip_bytes(sub.raw)},
  };
  const std::string apk_path = build / "base.apk";
  write_zip(apk_path, apk);
  restart_engine([&](engine::EngineOptions& o) {
    o.profile.platform = RuntimePlatform::Android;
    o.profile.streaming_assets_path = "jar:file://" + apk_path + "!/assets";
    o.profile.data_path = apk_path;
  });
  auto* host = engine::GameObject::create("[AppUpdateAndDownloader]")->add_component<test::InstallerHost>();
  ASSERT_TRUE(AppConst::SetConfig(R"({"resVersion":2,"androidLocalPro":"sub1","iosLocalPro":"never"})"));

  host->installer.InitGame();
  ASSERT_TRUE(run_until_io([&] { return host->count("complete:mainapp") > 0; }));
  host->installer.InitSubApp();
  ASSERT_TRUE(run_until_io([&] { return host->count("complete:AllSubApp") > 0; }));

  EXPECT_EQ(host->events, (std::vector<std::string>{"complete:mainapp", "complete:AllSubApp"}));
  EXPECT_TRUE(log_->contains("CopyFile: jar:file://" + apk_path + "!/assets/lua.zip"));
  EXPECT_EQ(read_text_or(data("mainapp/ui/page.bundle")), "page apk");
  EXPECT_EQ(read_text_or(data("sub1/lua/main.lua")), "-- apk main\n");
  EXPECT_EQ(read_text_or(data("sub1.txt")), sample_list(sub));
  EXPECT_TRUE(is_app_installed(data_dir_, "sub1"));
  EXPECT_FALSE(fs::exists(data("never.txt")));
  expect_no_packages_left(MAINAPP);
  expect_no_packages_left("sub1");

  // A copy whose source is not in the APK creates no destination.
  bool done = false;
  struct Runner : engine::Component {};
  auto* runner = engine::GameObject::create("copy")->add_component<Runner>();
  runner->start_task([](AppInstaller& installer, std::string src, std::string dst, bool& flag) -> engine::Task {
    co_await installer.CopyFile(src, dst);
    flag = true;
  }(host->installer, "jar:file://" + apk_path + "!/assets/absent.zip", data("deep/folder/absent.zip"), done));
  ASSERT_TRUE(run_until_io([&] { return done; }));
  EXPECT_TRUE(fs::is_directory(data("deep/folder")));
  EXPECT_FALSE(fs::exists(data("deep/folder/absent.zip")));
  EXPECT_TRUE(fs::is_empty(data("deep/folder")));  // no temp file left either
}

// Catches a copy out of the APK read and written whole inside one frame: a 9 MiB package takes
// several frames (the web system moves at most a fixed slice of a local file per frame) and
// arrives byte for byte.
TEST_F(InstallerTest, AndroidCopyIsSlicedOverFrames) {
  std::string big(9u << 20, '\0');
  uint32_t state = 12345;
  for (char& ch : big) {
    state = state * 1664525u + 1013904223u;
    ch = static_cast<char>(state >> 24);
  }
  test::TempDir build;
  const std::string apk_path = build / "base.apk";
  write_zip(apk_path, {{"assets", "", true}, {"assets/big.zip", big}});
  restart_engine([&](engine::EngineOptions& o) {
    o.profile.platform = RuntimePlatform::Android;
    o.profile.streaming_assets_path = "jar:file://" + apk_path + "!/assets";
  });
  auto* host = engine::GameObject::create("[AppUpdateAndDownloader]")->add_component<test::InstallerHost>();
  bool done = false;
  host->start_task([](AppInstaller& installer, std::string src, std::string dst, bool& flag) -> engine::Task {
    co_await installer.CopyFile(src, dst);
    flag = true;
  }(host->installer, "jar:file://" + apk_path + "!/assets/big.zip", data("big.zip"), done));
  const int64_t start = engine().time().frame_count;
  ASSERT_TRUE(run_until_io([&] { return done; }));
  EXPECT_GE(engine().time().frame_count - start, 3);
  EXPECT_TRUE(read_text_or(data("big.zip")) == big);
}

// Catches wrong progress fractions, sub-apps installed twice, lists not installed, and an
// optional package treated as required.
TEST_F(InstallerTest, PackagedSubAppsInstallWithProgress) {
  package_app("alpha", sample_packages("alpha", "a"), sample_list(sample_packages("alpha", "a")));
  package_app("beta", sample_packages("beta", "b"), sample_list(sample_packages("beta", "b")));
  // gamma ships only its bundle package; delta was installed at an earlier start.
  AppPackages gamma = sample_packages("gamma", "g");
  write_zip(assets("gamma.zip"), gamma.bundles);
  write_text(assets("gamma.txt"), sample_list(gamma));
  package_app("delta", sample_packages("delta", "d"), "delta list");
  write_text(data("delta.txt"), "installed before");
  ASSERT_TRUE(AppConst::SetConfig(R"({"iosLocalPro":"alpha,beta","androidLocalPro":"wrong"})"));
  ASSERT_TRUE(install_subs());

  const std::vector<float> expected = {1 / 6.f, 2 / 6.f, 3 / 6.f, 4 / 6.f, 5 / 6.f, 1.f};
  ASSERT_EQ(host().progress.size(), expected.size());
  for (size_t k = 0; k < expected.size(); ++k) EXPECT_NEAR(host().progress[k], expected[k], 1e-6) << k;
  EXPECT_EQ(host().progress.back(), 1.0f);
  EXPECT_EQ(host().events, std::vector<std::string>{"complete:AllSubApp"});
  EXPECT_TRUE(is_app_installed(data_dir_, "alpha"));
  EXPECT_TRUE(is_app_installed(data_dir_, "beta"));
  EXPECT_EQ(read_text_or(data("betaraw/sound.ogg")), "ogg b");
  expect_no_packages_left("alpha");
  expect_no_packages_left("beta");

  play(RuntimePlatform::Desktop);
  ASSERT_TRUE(AppConst::SetConfig(R"({"iosLocalPro":"alpha,gamma,delta"})"));
  log_->clear();
  ASSERT_TRUE(install_subs());
  EXPECT_EQ(host().events, std::vector<std::string>{"complete:AllSubApp"});
  EXPECT_FALSE(log_->contains("CopyFile: " + assets("alpha.zip")));  // has its list already
  EXPECT_FALSE(log_->contains("CopyFile: " + assets("delta.zip")));
  EXPECT_EQ(read_text_or(data("delta.txt")), "installed before");
  EXPECT_TRUE(is_app_installed(data_dir_, "gamma"));
  EXPECT_EQ(read_text_or(data("gamma/ui/page.bundle")), "page g");
  // Progress counts every listed name, installed or not: gamma is the second of three.
  ASSERT_EQ(host().progress.size(), 3u);
  EXPECT_NEAR(host().progress.back(), 2 / 3.f, 1e-6);
}

// Catches an empty sub-app list (one empty name) or a name without a packaged list stopping
// the installation before its completion, and an empty name taken for an app (it warned about
// a packaged list named ".txt").
TEST_F(InstallerTest, EmptyOrUnknownSubAppNamesStillComplete) {
  for (const char* config : {R"({})", R"({"iosLocalPro":""})", R"({"iosLocalPro":"nosuch,"})"}) {
    SCOPED_TRACE(config);
    play(RuntimePlatform::Desktop);
    log_->clear();
    ASSERT_TRUE(AppConst::SetConfig(config));
    ASSERT_TRUE(install_subs());
    EXPECT_EQ(host().events, std::vector<std::string>{"complete:AllSubApp"});
    EXPECT_TRUE(host().progress.empty());
    EXPECT_FALSE(log_->contains("/.txt")) << "an empty name was looked up as an app";
  }
}

// Catches a damaged package that is silently taken as installed: the failure must be reported,
// the version and list must not be stored, and the next start must try again.
TEST_F(InstallerTest, CorruptPackageIsReportedAndRetriedAtTheNextStart) {
  package_main("v1");
  write_text(assets("mainapp.zip"), "PK\x03\x04 this is not really a zip archive");
  ASSERT_TRUE(AppConst::SetConfig(R"({"resVersion":5})"));
  ASSERT_TRUE(install_main());
  EXPECT_EQ(host().events, (std::vector<std::string>{"fail:mainapp", "complete:mainapp"}));
  EXPECT_TRUE(log_->contains("UnZip error: "));
  EXPECT_FALSE(fs::exists(data("mainapp.txt")));
  EXPECT_EQ(player_prefs().get_int(kMiniVersionKey, 0), 0);
  EXPECT_EQ(read_text_or(data("mainapp/lua/main.lua")), "-- v1 main\n");  // the other packages went in
  expect_no_packages_left(MAINAPP);

  play(RuntimePlatform::Desktop);
  package_main("v1");
  ASSERT_TRUE(install_main());
  EXPECT_EQ(host().events, std::vector<std::string>{"complete:mainapp"});
  EXPECT_EQ(read_text_or(data("mainapp/mainapp_comm.bundle")), "bundle v1");
  EXPECT_EQ(player_prefs().get_int(kMiniVersionKey, 0), 5);
}

// Catches a package entry that writes outside the data folder, or a refusal that goes
// unreported and leaves the app marked installed.
TEST_F(InstallerTest, EscapingEntryIsRefusedAndReported) {
  package_main("v1");
  write_zip(assets("mainappraw.zip"), {{"mainappraw", "", true},
                                       {"mainappraw/sound.ogg", "ogg"},
                                       {"mainappraw/../../escaped.txt", "gotcha"}});
  AppPackages beta = sample_packages("beta", "b");
  beta.bundles.push_back({"../beta_escaped.txt", "gotcha"});
  package_app("beta", beta, sample_list(beta));
  ASSERT_TRUE(AppConst::SetConfig(R"({"resVersion":1,"iosLocalPro":"beta"})"));
  ASSERT_TRUE(install_main());
  ASSERT_TRUE(install_subs());

  EXPECT_EQ(host().events,
            (std::vector<std::string>{"fail:mainapp", "complete:mainapp", "fail:beta", "complete:AllSubApp"}));
  EXPECT_FALSE(fs::exists(root_ / "escaped.txt"));
  EXPECT_FALSE(fs::exists(root_ / "beta_escaped.txt"));
  EXPECT_FALSE(fs::exists(data("mainappraw/sound.ogg")));  // the archive is refused whole
  EXPECT_FALSE(fs::exists(data("mainapp.txt")));
  EXPECT_FALSE(fs::exists(data("beta.txt")));
  EXPECT_FALSE(is_app_installed(data_dir_, "beta"));
  expect_no_packages_left(MAINAPP);
  expect_no_packages_left("beta");
}

// Catches a packaged sub-app's package writing outside the sub-app's own folders (over the
// hub's files), or the refusal going unreported.
TEST_F(InstallerTest, PackagedSubAppPackagesStayInTheirFolders) {
  write_text(data("mainapp.txt"), "hub list");
  AppPackages beta = sample_packages("beta", "b");
  beta.raw.push_back({"mainapp.txt", "replaced"});
  package_app("beta", beta, sample_list(beta));
  ASSERT_TRUE(AppConst::SetConfig(R"({"iosLocalPro":"beta"})"));
  ASSERT_TRUE(install_subs());
  EXPECT_EQ(host().events, (std::vector<std::string>{"fail:beta", "complete:AllSubApp"}));
  EXPECT_EQ(read_text_or(data("mainapp.txt")), "hub list");
  EXPECT_FALSE(fs::exists(data("betaraw/sound.ogg")));  // the archive is refused whole
  EXPECT_FALSE(fs::exists(data("beta.txt")));
  EXPECT_TRUE(log_->contains("lies outside the folders of beta"));
  expect_no_packages_left("beta");
}

// Catches a copy or an extraction done inside a frame (the launch page freezes while hundreds
// of megabytes go to disk): with every slot of the engine's worker pool taken, frames go on
// and nothing is copied or extracted; once the slots free, the installation finishes with its
// usual reports in their usual order.
TEST_F(InstallerTest, CopyAndExtractionRunAsPoolJobsWhileFramesGoOn) {
  struct Case {
    const char* name;
    const char* config;
    bool sub_apps;
    std::vector<std::string> events;
    std::vector<std::string> installed;  // files the installation must have written
  };
  const Case cases[] = {
      {"main app", R"({"resVersion":4})", false, {"complete:mainapp"}, {"mainapp/lua/main.lua", "mainappraw/sound.ogg"}},
      {"sub-app", R"({"iosLocalPro":"beta"})", true, {"complete:AllSubApp"}, {"beta/ui/page.bundle", "betaraw/sound.ogg"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    play(RuntimePlatform::Desktop);
    package_main("v1");
    package_app("beta", sample_packages("beta", "b"), sample_list(sample_packages("beta", "b")));
    ASSERT_TRUE(AppConst::SetConfig(c.config));
    test::HeldPoolSlots slots(engine::worker_pool().max_jobs());
    ASSERT_EQ(slots.held(), engine::worker_pool().max_jobs());
    if (c.sub_apps) {
      host().installer.InitSubApp();
    } else {
      host().installer.InitGame();
    }
    run_frames(120);
    EXPECT_TRUE(host().events.empty());
    EXPECT_TRUE(host().progress.empty());
    for (const auto& file : c.installed) EXPECT_FALSE(fs::exists(data(file))) << file;
    EXPECT_TRUE(log_->contains("CopyFile: "));  // the task is waiting for its first job
    slots.release();
    ASSERT_TRUE(run_until_io([&] { return !host().events.empty(); }));
    EXPECT_EQ(host().events, c.events);
    for (const auto& file : c.installed) EXPECT_TRUE(fs::exists(data(file))) << file;
    if (c.sub_apps) {
      EXPECT_EQ(host().progress, (std::vector<float>{1 / 3.f, 2 / 3.f, 1.f}));
    }
    expect_no_packages_left(c.sub_apps ? "beta" : MAINAPP);
  }
}

// Catches an unreadable packaged list that still copies packages or reports completion (the
// content would be marked installed without a list).
TEST_F(InstallerTest, MissingPackagedListStopsWithAFailure) {
  package_main("v1");
  fs::remove(assets("mainapp.txt"));
  host().installer.InitGame();
  run_frames(30);
  EXPECT_EQ(host().events, std::vector<std::string>{"fail:mainapp"});
  EXPECT_FALSE(log_->contains("CopyFile: "));
  EXPECT_FALSE(fs::exists(data("mainapp")));
}

// Catches installer tasks that outlive the updater's object: stopping its tasks (the cancel of
// the updater) must end the installation with no later callback.
TEST_F(InstallerTest, StoppingTheOwnersTasksEndsTheInstallation) {
  package_main("v1");
  host().installer.InitGame();
  run_frames(2);
  host().stop_all_tasks();
  run_frames(30);
  EXPECT_TRUE(host().events.empty());
  EXPECT_FALSE(fs::exists(data("mainapp.txt")));
}

}  // namespace
}  // namespace sprout
