// The page's texts in its two languages. The Chinese file and count headings
// are the dialog's own words for its opened-file and count lines.

// Seconds as the command line's progress line writes them: 0:20, 1:02:03.
export function duration(seconds) {
  const whole = Math.max(0, Math.floor(seconds));
  const two = (n) => String(n).padStart(2, '0');
  const [hours, minutes] = [Math.floor(whole / 3600), Math.floor(whole / 60) % 60];
  return hours > 0 ? `${hours}:${two(minutes)}:${two(whole % 60)}` : `${minutes}:${two(whole % 60)}`;
}

export const TEXTS = {
  en: {
    title: 'Pelquaro: shutter counts',
    intro: 'Pick photos or a whole folder, or drop them on this page, to see how many times each camera\u2019s shutter was released, as the camera recorded it in the file.',
    privacy: 'Your files never leave this computer: this page reads them here, in your browser, and sends nothing anywhere.',
    language: 'Language',
    pickFiles: 'Photos',
    pickFolder: 'A folder',
    drop: 'Or drop photos or folders here',
    save: 'Save the table as CSV',
    results: 'Files',
    bodies: 'Camera bodies',
    columns: ['File', 'Count', 'Mechanical', 'Method', 'Make', 'Model', 'Serial', 'Date taken', 'Note'],
    summaryColumns: ['Make', 'Model', 'Serial number', 'Files', 'Lowest count (taken)', 'Highest count (taken)', 'Releases per day', 'Counted'],
    serialUnknown: 'unknown',
    dateUnknown: 'date unknown',
    methods: { exif: 'Exif', rule: 'byte rule' },
    reasons: { 'no-count': 'No count found', empty: 'Empty file', 'cannot-open': 'Cannot open the file', error: 'Could not be read' },
    // What a count counts: every release, or an image count the body can set back (after new firmware).
    counted: { releases: 'releases', images: 'images, can reset' },
    imageCount: 'Image count: can reset',
    // What the files say that one body's use cannot explain (--summary --json's "flags").
    flags: {
      file: ({ path, count, taken }) => `${count} in ${path} (${taken})`,
      count_down: (earlier, later) => `Count went down: ${earlier}, later ${later}`,
      too_fast: (earlier, later, bound) => `Count rose faster than any camera releases (${bound} a second): ${earlier} to ${later}`,
      serial_on_other_models: (models) => `The same serial number on ${models.join(', ')}`,
    },
    loading: 'Loading\u2026',
    ready: 'Ready.',
    running: (done, total, rate, left) => (rate === null ? `${done} of ${total} files read\u2026`
      : `${done} of ${total} files read, ${rate} files/s, ${duration(left)} left\u2026`),
    done: (total, counted) => `${total} ${total === 1 ? 'file' : 'files'} read, ${counted} with a shutter count.`,
    error: (message) => `The page could not start its reader: ${message}`,
    stopped: (message) => `The page's reader stopped: ${message}`,
    progress: 'Progress',
    notices: 'Third-party licences',
  },
  zh: {
    title: 'Pelquaro：快门使用次数',
    intro: '选择照片或整个文件夹，或将它们拖放到本页，即可查看每台相机在文件中记录的快门使用次数。',
    privacy: '您的文件不会离开这台电脑：本页在您的浏览器中就地读取文件，不向任何地方发送任何内容。',
    language: '语言',
    pickFiles: '照片',
    pickFolder: '文件夹',
    drop: '或将照片或文件夹拖放到这里',
    save: '将表格保存为 CSV',
    results: '文件',
    bodies: '相机机身',
    columns: ['已打开文件', '快门使用次数', '机械快门次数', '方法', '品牌', '型号', '序列号', '拍摄日期', '说明'],
    summaryColumns: ['品牌', '型号', '序列号', '文件数', '最低次数（拍摄日期）', '最高次数（拍摄日期）', '每天次数', '计数对象'],
    serialUnknown: '未知',
    dateUnknown: '日期未知',
    methods: { exif: 'Exif', rule: '字节规则' },
    reasons: { 'no-count': '文件中没有快门使用次数', empty: '空文件', 'cannot-open': '无法打开文件', error: '无法读取' },
    counted: { releases: '快门释放', images: '图像数，可能归零' },
    imageCount: '图像计数：可能归零',
    flags: {
      file: ({ path, count, taken }) => `${path} 中的 ${count}（${taken}）`,
      count_down: (earlier, later) => `次数不升反降：${earlier}，较晚的 ${later}`,
      too_fast: (earlier, later, bound) => `次数增长快于任何相机的连拍（每秒 ${bound} 张）：${earlier} 到 ${later}`,
      serial_on_other_models: (models) => `同一序列号也出现在：${models.join('、')}`,
    },
    loading: '正在加载\u2026',
    ready: '就绪。',
    running: (done, total, rate, left) => (rate === null ? `已读取 ${done} 个文件，共 ${total} 个\u2026`
      : `已读取 ${done} 个文件，共 ${total} 个，每秒 ${rate} 个，剩余时间 ${duration(left)}\u2026`),
    done: (total, counted) => `已读取 ${total} 个文件，其中 ${counted} 个有快门使用次数。`,
    error: (message) => `本页无法启动读取程序：${message}`,
    stopped: (message) => `本页的读取程序已停止：${message}`,
    progress: '进度',
    notices: '第三方软件许可证',
  },
};

// The language the browser asks for, as one of ours.
export function pickLanguage(languages) {
  for (const tag of languages) {
    if (/^zh\b/i.test(tag)) return 'zh';
    if (/^en\b/i.test(tag)) return 'en';
  }
  return 'en';
}
