# Tests that need a GL context. Mesa and libdbus keep allocations LeakSanitizer reports but
# no suppression can match, so these run with leak detection off.
set(gl_test_env "ASAN_OPTIONS=detect_leaks=0:abort_on_error=1")

# The GL render backend through SDL's offscreen driver.
file(GLOB render_gl_srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/platform/render/gl/*.cpp)
add_executable(test_platform_render_gl ${render_gl_srcs})
target_link_libraries(test_platform_render_gl PRIVATE sf_test_support sf_platform_render PkgConfig::STB GTest::gtest_main)
target_compile_definitions(test_platform_render_gl PRIVATE SLOWFIRE_TEST_DATA="${CMAKE_CURRENT_SOURCE_DIR}/data")
gtest_discover_tests(test_platform_render_gl DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300 ENVIRONMENT "${gl_test_env}")
slowfire_test_whole(test_platform_render_gl)
set_tests_properties(test_platform_render_gl_whole_shuffled PROPERTIES ENVIRONMENT "${gl_test_env}")

# A libavformat without any of FFmpeg's functions, found first through LD_LIBRARY_PATH: a
# video then fails with a clear line and the game goes on, as on a machine without FFmpeg.
string(REGEX MATCH "^[0-9]+" avformat_major "${FFMPEG_libavformat_VERSION}")
add_library(decoy_avformat SHARED ${CMAKE_CURRENT_SOURCE_DIR}/platform/render/decoy/EmptyLibrary.cpp)
set_target_properties(decoy_avformat PROPERTIES OUTPUT_NAME avformat SUFFIX ".so.${avformat_major}"
  LIBRARY_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/no-ffmpeg)
add_dependencies(test_platform_render decoy_avformat)
add_test(NAME video_without_ffmpeg COMMAND test_platform_render --gtest_filter=VideoTest.WithoutFfmpeg*)
set_tests_properties(video_without_ffmpeg PROPERTIES TIMEOUT 120
  ENVIRONMENT "LD_LIBRARY_PATH=${CMAKE_CURRENT_BINARY_DIR}/no-ffmpeg;SLOWFIRE_DECOY_FFMPEG=1")

# The same for reminders: a libnotify without its functions, so a due reminder fails with a
# clear line, is kept, and the game goes on, as on a machine without libnotify.
add_library(decoy_libnotify SHARED ${CMAKE_CURRENT_SOURCE_DIR}/platform/render/decoy/EmptyLibrary.cpp)
set_target_properties(decoy_libnotify PROPERTIES OUTPUT_NAME notify SUFFIX ".so.4"
  LIBRARY_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/no-libnotify)
add_dependencies(test_platform_sdk decoy_libnotify)
add_test(NAME reminders_without_libnotify COMMAND test_platform_sdk
  --gtest_filter=NotificationsFixture.WithoutLibnotify*)
set_tests_properties(reminders_without_libnotify PROPERTIES TIMEOUT 120
  ENVIRONMENT "LD_LIBRARY_PATH=${CMAKE_CURRENT_BINARY_DIR}/no-libnotify;SLOWFIRE_DECOY_LIBNOTIFY=1")

# End-to-end tests of the slowfire executable: a headless run with a report, and a windowed
# run under Xvfb with a screenshot, each checked by app_output_check.
add_executable(app_output_check ${CMAKE_CURRENT_SOURCE_DIR}/platform/app/check/AppOutputCheck.cpp)
target_link_libraries(app_output_check PRIVATE slowfire_options PkgConfig::STB nlohmann_json::nlohmann_json)

if(TARGET slowfire)
  set(app_check_script ${CMAKE_CURRENT_SOURCE_DIR}/platform/app/check/run_app_check.sh)
  set(app_check_out ${CMAKE_CURRENT_BINARY_DIR}/app_check)
  foreach(mode headless screenshot autoplay lost allstages miss broken road badinput)
    add_test(NAME app_${mode}
             COMMAND sh ${app_check_script} ${mode} $<TARGET_FILE:slowfire> $<TARGET_FILE:app_output_check> ${app_check_out})
    set_tests_properties(app_${mode} PROPERTIES TIMEOUT 180 SKIP_RETURN_CODE 77 LABELS end-to-end)
  endforeach()
  set_tests_properties(app_screenshot app_road PROPERTIES ENVIRONMENT "${gl_test_env}")
  # Its taps are timed in real seconds: on a loaded machine the menu may not be up when the tap
  # comes, so it runs alone.
  set_tests_properties(app_road PROPERTIES RUN_SERIAL TRUE)
endif()

# The shipped stages pass the stage checker (no window, no run).
if(TARGET slowfire)
  add_test(NAME check_stages COMMAND $<TARGET_FILE:slowfire> --check-stages)
  set_tests_properties(check_stages PROPERTIES TIMEOUT 120 LABELS content)
endif()

# End-to-end runs of the shop and the menus: a windowed shop road with a screenshot, the music
# switch across a restart, the stage select's pages, and the shopping bot.
if(TARGET slowfire)
  find_package(Python3 COMPONENTS Interpreter)
  set(shop_check_script ${CMAKE_CURRENT_SOURCE_DIR}/shop/check/run_shop_check.sh)
  foreach(mode road music stageselect bot repair)
    add_test(NAME app_shop_${mode}
             COMMAND sh ${shop_check_script} ${mode} $<TARGET_FILE:slowfire> ${Python3_EXECUTABLE}
                     ${CMAKE_CURRENT_BINARY_DIR}/shop_check)
    set_tests_properties(app_shop_${mode} PROPERTIES TIMEOUT 180 SKIP_RETURN_CODE 77 LABELS end-to-end)
  endforeach()
  set_tests_properties(app_shop_road PROPERTIES ENVIRONMENT "${gl_test_env}" RUN_SERIAL TRUE)
endif()

# The main menu's cross-promotion panel plays a video served from 127.0.0.1, seen in a screenshot.
if(TARGET slowfire)
  find_package(Python3 COMPONENTS Interpreter REQUIRED)
  add_test(NAME app_cpvideo_screenshot
           COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/services/check_cpvideo_screenshot.py
                   $<TARGET_FILE:slowfire> ${CMAKE_CURRENT_SOURCE_DIR}/data/video/sample.mp4 ${CMAKE_CURRENT_BINARY_DIR}/app_check)
  set_tests_properties(app_cpvideo_screenshot PROPERTIES TIMEOUT 180 SKIP_RETURN_CODE 77 LABELS end-to-end
                       ENVIRONMENT "${gl_test_env}")
endif()

# Analytics logged while the collector is down for a whole run arrive in later runs, once each.
if(TARGET slowfire)
  add_test(NAME app_analytics_collector
           COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/services/check_analytics_collector.py
                   $<TARGET_FILE:slowfire> ${CMAKE_CURRENT_BINARY_DIR}/app_check)
  set_tests_properties(app_analytics_collector PROPERTIES TIMEOUT 300 LABELS end-to-end)
endif()

# The game over broken content and odd command lines: refused stage files end as ERROR, a run
# without a display has the bot play, broken start content falls back or ends with a clear
# error, a huge magazine plays, SIGTERM cuts a long frame short.
if(TARGET slowfire)
  find_package(Python3 COMPONENTS Interpreter REQUIRED)
  foreach(mode stages nodisplay content magazine sigterm)
    add_test(NAME app_faults_${mode}
             COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/app/check_app_faults.py ${mode}
                     $<TARGET_FILE:slowfire> ${PROJECT_SOURCE_DIR}/assets ${CMAKE_CURRENT_BINARY_DIR}/app_faults)
    set_tests_properties(app_faults_${mode} PROPERTIES TIMEOUT 300 LABELS end-to-end)
  endforeach()
endif()

# The start with broken shipped fonts: one truncated, the game runs on the other; none usable, it
# exits non-zero with a clear line.
if(TARGET slowfire)
  add_test(NAME app_font_fallback
           COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/platform/ui/check_font_fallback.py
                   $<TARGET_FILE:slowfire> ${CMAKE_SOURCE_DIR}/assets)
  set_tests_properties(app_font_fallback PROPERTIES TIMEOUT 120 LABELS end-to-end)
endif()

# The laser sight drawn over every look's ground through the GL backend (SDL's offscreen driver).
file(GLOB combat_gl_srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/combat/gl/*.cpp)
add_executable(test_combat_gl ${combat_gl_srcs})
target_link_libraries(test_combat_gl PRIVATE sf_test_support sf_app PkgConfig::STB GTest::gtest_main)
gtest_discover_tests(test_combat_gl DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300 ENVIRONMENT "${gl_test_env}")
slowfire_test_whole(test_combat_gl)
set_tests_properties(test_combat_gl_whole_shuffled PROPERTIES ENVIRONMENT "${gl_test_env}")
