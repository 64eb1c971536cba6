# A formula for a Homebrew tap. The release's address and its checksum are
# filled in when a release is published; the version is the project's.
class Trelmix < Formula
  desc "List the tracks and playlists of an iTunes music library file"
  homepage "https://trelmix.invalid/"
  url "https://trelmix.invalid/releases/trelmix-1.1.0.tar.gz"
  sha256 "0000000000000000000000000000000000000000000000000000000000000000"
  license "MIT"

  depends_on "cmake" => :build
  depends_on "utf8proc"

  def install
    system "cmake", "-S", ".", "-B", "build", "-DTRELMIX_TESTS=OFF", *std_cmake_args
    system "cmake", "--build", "build", "--target", "install_files"
    system "cmake", "--install", "build"
  end

  test do
    (testpath/"Library.xml").write <<~XML
      <?xml version="1.0" encoding="UTF-8"?>
      <plist version="1.0">
      <dict>
        <key>Tracks</key>
        <dict>
          <key>11</key>
          <dict><key>Track ID</key><integer>11</integer><key>Name</key><string>Blue Train</string>
            <key>Artist</key><string>John Coltrane</string><key>Genre</key><string>Jazz</string>
            <key>Year</key><integer>1957</integer>
            <key>Location</key><string>file:///Music/Blue%20Train.mp3</string></dict>
          <key>12</key>
          <dict><key>Track ID</key><integer>12</integer><key>Name</key><string>So What</string>
            <key>Artist</key><string>Miles Davis</string><key>Genre</key><string>Jazz</string>
            <key>Year</key><integer>1959</integer>
            <key>Location</key><string>file:///Music/So%20What.mp3</string></dict>
          <key>13</key>
          <dict><key>Track ID</key><integer>13</integer><key>Name</key><string>Teardrop</string>
            <key>Artist</key><string>Massive Attack</string><key>Genre</key><string>Trip-Hop</string>
            <key>Year</key><integer>1998</integer>
            <key>Location</key><string>file:///Music/Teardrop.mp3</string></dict>
        </dict>
      </dict>
      </plist>
    XML
    assert_match "(12)\t So What - Miles Davis",
                 shell_output("#{bin}/trelmix --list -library #{testpath}/Library.xml")
    assert_match "Teardrop\tMassive Attack\n",
                 shell_output("#{bin}/trelmix --list -library #{testpath}/Library.xml " \
                              "-where 'Year > 1990' -format '%{Name}\\t%{Artist}'")
  end
end
