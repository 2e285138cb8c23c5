# The Debian package (cmake --build build --target package), and the files
# beside the programs that a desktop and Debian's tools look for.

# Where Pingvale is published and who looks after the package. The
# AppStream ID is the domain reversed, so that software centres know the
# program by a name its publisher owns.
set(PINGVALE_DOMAIN "pingvale.example.org" CACHE STRING "Domain Pingvale is published at")
set(PINGVALE_MAINTAINER "Pingvale developers <packages@pingvale.example.org>" CACHE STRING
  "Maintainer of the package: name <address>")
set(PINGVALE_HOMEPAGE "https://${PINGVALE_DOMAIN}")
string(REPLACE "." ";" domainParts "${PINGVALE_DOMAIN}")
list(REVERSE domainParts)
list(JOIN domainParts "." PINGVALE_APPSTREAM_ID)
string(APPEND PINGVALE_APPSTREAM_ID ".Pingvale")

# AppStream: what software centres show.
set(PINGVALE_APPSTREAM_BINARIES "")
foreach(program IN LISTS PINGVALE_PROGRAMS)
  string(APPEND PINGVALE_APPSTREAM_BINARIES "    <binary>${program}</binary>\n")
endforeach()
set(metainfo "${CMAKE_BINARY_DIR}/share/metainfo/${PINGVALE_APPSTREAM_ID}.metainfo.xml")
configure_file(${CMAKE_SOURCE_DIR}/src/resources/pingvale.metainfo.xml.in ${metainfo} @ONLY)
install(FILES ${metainfo} DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The copyright and changelog every Debian package carries; the changelog
# is dated by the release, so the same version packs the same bytes.
execute_process(COMMAND date -u -R -d "${PINGVALE_RELEASE_DATE} 12:00:00"
  OUTPUT_VARIABLE PINGVALE_CHANGELOG_DATE OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
string(SUBSTRING "${PINGVALE_RELEASE_DATE}" 0 4 PINGVALE_RELEASE_YEAR)
set(packageDocs "${CMAKE_BINARY_DIR}/packaging")
configure_file(${CMAKE_CURRENT_LIST_DIR}/copyright.in ${packageDocs}/copyright @ONLY)
configure_file(${CMAKE_CURRENT_LIST_DIR}/changelog.in ${packageDocs}/changelog @ONLY)
execute_process(COMMAND gzip -9nf ${packageDocs}/changelog COMMAND_ERROR_IS_FATAL ANY)
install(FILES ${packageDocs}/copyright ${packageDocs}/changelog.gz DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/pingvale)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME pingvale)
set(CPACK_PACKAGE_VENDOR "Pingvale developers")
set(CPACK_PACKAGE_CONTACT "${PINGVALE_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "meteor-scatter high-speed CW: catch, decode and answer pings")
set(CPACK_PACKAGE_DESCRIPTION [[
Pingvale is for radio amateurs who make high-speed Morse (CW) contacts by
meteor scatter, where the other station is heard only in pings: bursts of
a fraction of a second, reflected from the trails of meteors.

It records the receiver's audio into a loop buffer one period long and
shows it as a waveform, plays pings slowed down and tone-shifted, decodes
them, and keeps good ones in ten side buffers and WAV files. It answers by
sending macro texts as Morse at up to 20000 letters per minute, keys the
transmitter through RTS and DTR of a serial port, by a CAT command through
Hamlib or the GPIO pin of a USB sound-card interface, shows the rig's dial,
warns when the computer's clock is not synchronised, and alternates
transmit and receive at clock-synced period boundaries.

The package also holds pingvale-decode, pingvale-key and pingvale-sim,
command-line tools that decode saved recordings, write keyed Morse and
simulate meteor-scatter pings for practice.]])
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION hamradio)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${PINGVALE_HOMEPAGE}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The mixer reaches PulseAudio and PipeWire through ALSA's pulse plugin;
# the manual opens in the desktop's browser; the dialogs' fonts.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libasound2-plugins, xdg-utils, fonts-liberation")
# Tools, "Playback mixer" and "Recording mixer" start one of these.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "pavucontrol | alsa-utils, libhamlib-utils, chrony | systemd-timesyncd")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
include(CPack)
